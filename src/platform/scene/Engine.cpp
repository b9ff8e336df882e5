/*
 * Drives the game by advancing the clocks and then running scene steps and phase hooks in a fixed
 * order. Frame first derives real and scaled time, which everything later in the frame reads
 * through Time. Leftover scaled time is carried between frames in accumulator_ to decide how many
 * fixed steps are due. Pace belongs after Frame, since it measures from the start time Frame
 * recorded.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
double WallSeconds() {
  using namespace std::chrono;
  // Set on the first call, so readings are never negative and lastWall_ can use -1 for "no reading
  // yet".
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

Engine& Engine::Instance() {
  static Engine e;
  return e;
}

void Engine::SetScene(std::unique_ptr<Scene> s) {
  scene_ = std::move(s);
  Scene::SetActive(scene_.get());
}

std::unique_ptr<Scene> Engine::TakeScene() {
  if (Scene::Active() == scene_.get()) Scene::SetActive(nullptr);
  return std::move(scene_);
}

Engine::HookId Engine::AddHook(EnginePhase phase, std::function<void()> fn) {
  HookId id = nextHook_++;
  hooks_[static_cast<int>(phase)].push_back({id, std::move(fn)});
  return id;
}

// Ids are unique across phases, so the caller need not name the phase.
void Engine::RemoveHook(HookId id) {
  for (auto& list : hooks_)
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }), list.end());
}

void Engine::RunHooks(EnginePhase p) {
  auto list = hooks_[static_cast<int>(p)];  // a hook may remove itself
  for (auto& h : list) h.fn();
}

void Engine::QueueApplicationPause(bool paused) { pendingPause_.push_back(paused); }

void Engine::RequestQuit(int code) {
  quit_ = true;
  exitCode_ = code;
}

void Engine::Frame() {
  double dt;
  if (clock_ == ClockMode::Fixed) {
    dt = 1.0 / 60.0;
    Time::realtimeSinceStartup += dt;
  } else {
    double now = WallSeconds();
    dt = lastWall_ < 0 ? 1.0 / targetFrameRate : now - lastWall_;
    lastWall_ = now;
    Time::realtimeSinceStartup = now;
  }
  frameStartWall_ = WallSeconds();
  Time::unscaledDeltaTime = static_cast<float>(dt);
  Time::unscaledTime += dt;
  // The cap applies before the scale: with a 0.1 maximum, a 0.5 s frame at timeScale 2 gives 0.2.
  // Unscaled time keeps the full 0.5.
  Time::deltaTime = static_cast<float>(std::min(dt, static_cast<double>(Time::maximumDeltaTime)) * Time::timeScale);
  Time::time += Time::deltaTime;
  ++Time::frameCount;

  Scene* s = scene_.get();
  // 1. platform events
  RunHooks(EnginePhase::Events);
  if (!pendingPause_.empty()) {
    // Taking the list first means a pause queued by a handler waits for the next frame.
    auto changes = std::move(pendingPause_);
    pendingPause_.clear();
    for (bool p : changes) {
      paused_ = p;
      if (s) s->SendApplicationPause(p);
    }
  }
  // 2. fixed steps due on scaled time
  if (Time::timeScale > 0) {
    accumulator_ += Time::deltaTime;
    const double step = Time::fixedDeltaTime;
    int n = 0;
    // The small tolerance lets a sum that rounding left just short of a step still count; the
    // slightly negative remainder is zeroed below. With a 0.02 step and 1/60 s frames, the first
    // frame runs no step and the second runs one, carrying about 0.0133.
    while (accumulator_ >= step - 1e-7 && n < kMaxFixedStepsPerFrame) {
      Time::inFixedTimeStep = true;
      if (s) s->RunFixedUpdate();
      RunHooks(EnginePhase::PhysicsStep);
      Time::inFixedTimeStep = false;
      accumulator_ -= step;
      ++n;
    }
    if (n == kMaxFixedStepsPerFrame) accumulator_ = 0;  // too far behind: drop the debt
    if (accumulator_ < 0) accumulator_ = 0;
  }
  // 3. touches: Input's own hook makes them, then the hooks that read them (the UI)
  RunHooks(EnginePhase::Input);
  if (s) {
    s->RunStartAndUpdate();           // 4. Start, then Update
    s->RunDelayedCallsAndRoutines();  // 5. delayed calls and waiting routines
  }
  RunHooks(EnginePhase::Animation);
  if (s) s->RunLateUpdate();      // 6. LateUpdate
  RunHooks(EnginePhase::Render);  // 7. rendering
  if (s) {
    s->RunEndOfFrameRoutines();  // 8. end-of-frame routines
    s->FlushDestroyed();         // 9. deferred destruction
  }
  RunHooks(EnginePhase::AfterFrame);
}

void Engine::Pace() {
  if (clock_ != ClockMode::Wall || targetFrameRate <= 0) return;
  double budget = 1.0 / targetFrameRate;
  // The frame's own work counts against the budget: at 60 per second, 10 ms of work leaves about
  // 6.7 ms to sleep.
  double left = budget - (WallSeconds() - frameStartWall_);
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

void Engine::Reset() {
  // The scene is destroyed before hooks and time are cleared. The clock mode, frame rate and hook
  // id counter are kept, so old ids are not reused.
  TakeScene().reset();
  for (auto& l : hooks_) l.clear();
  accumulator_ = 0;
  lastWall_ = -1;
  pendingPause_.clear();
  paused_ = false;
  quit_ = false;
  exitCode_ = 0;
  Time::Reset();
  Input::Reset();
}

}  // namespace zorbly
