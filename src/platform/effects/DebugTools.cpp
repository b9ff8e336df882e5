/*
 * Turns polled keyboard state into single key presses, and swaps the active scene for a fresh
 * load. GetKeyDown answers a simulated key first; otherwise it relies on Sample, which compares
 * the keyboard with what its last run saw. RequestSceneReload only registers a one-shot hook, and
 * the swap runs when the engine reaches the AfterFrame phase.
 */
#include "platform/effects/DebugTools.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/time/Time.h"

namespace zorbly::DebugTools {
namespace {

struct KeyState {
  bool down[128] = {};
  long long frame = -1;  // frame of the last sample
  bool pressed[128] = {};
};
KeyState& Keys() {
  static KeyState k;
  return k;
}
char simulated = 0;
long long requestedFrame = -1;

SDL_Scancode ScancodeOf(char key) {
  if (key >= 'a' && key <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'a'));
  if (key >= 'A' && key <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'A'));
  if (key >= '1' && key <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - '1'));
  if (key == '0') return SDL_SCANCODE_0;
  return SDL_SCANCODE_UNKNOWN;
}

// Samples the keyboard once per frame so every caller in a frame sees the same edges.
void Sample() {
  KeyState& k = Keys();
  if (k.frame == Time::frameCount) return;
  k.frame = Time::frameCount;
  int count = 0;
  // Without SDL video there is no keyboard to read, so a null state makes every key count as up.
  const Uint8* state = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardState(&count) : nullptr;
  for (int c = 0; c < 128; ++c) {
    SDL_Scancode sc = ScancodeOf(static_cast<char>(c));
    bool now = state && sc != SDL_SCANCODE_UNKNOWN && static_cast<int>(sc) < count && state[sc];
    // The edge is relative to the last sampled frame: a key that went down during frames without a
    // GetKeyDown call still reports as pressed at the next one.
    k.pressed[c] = now && !k.down[c];
    k.down[c] = now;
  }
}

}  // namespace

bool GetKeyDown(char key) {
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  if (simulated != 0 && simulated == key) {
    simulated = 0;
    return true;
  }
  if (static_cast<unsigned char>(key) >= 128) return false;
  Sample();
  return Keys().pressed[static_cast<int>(key)];
}

void SimulateKeyDown(char key) {
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  simulated = key;
}

bool reloadPending() { return requestedFrame == Time::frameCount; }

void RequestSceneReload() {
  if (requestedFrame == Time::frameCount) return;
  requestedFrame = Time::frameCount;
  // The hook must remove itself, but its id is known only once AddHook returns, so the lambda
  // shares a slot that is filled in afterwards.
  auto id = std::make_shared<Engine::HookId>(0);
  *id = Engine::Instance().AddHook(EnginePhase::AfterFrame, [id] {
    Engine::Instance().RemoveHook(*id);
    requestedFrame = -1;
    Scene* old = Engine::Instance().scene();
    if (!old) return;
    // Copied before SetScene replaces the scene that holds it.
    std::string name = old->name();
    auto fresh = std::make_unique<Scene>(name);
    Scene* s = fresh.get();
    Engine::Instance().SetScene(std::move(fresh));
    // The new scene is already active while it loads, so a failed load does not bring the old one
    // back.
    if (!LoadSceneAsset(*s, name)) Log::Error("The scene " + name + " could not be reloaded");
  });
}

}  // namespace zorbly::DebugTools
