/*
 * Runs a chosen player type on a course without the game manager. Awake applies the command-line
 * overrides before Start reads the fields; Start builds the shared descriptor, lays the course if
 * a loader is set, swaps the controller if asked, and only then hands the descriptor to the player
 * manager. A course or controller that fails requests a quit. ResetLevel starts another run on the
 * same descriptor.
 */
#include "levels/LevelLoaderManager.h"

#include "core/EventManager.h"
#include "levels/LevelLoader.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Automation.h"
#include "player/PlayerManager.h"
#include "player/other/ControllerTemplates.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<LevelLoaderManager>("LevelLoaderManager", [](FieldList<LevelLoaderManager>& f) {
  f.Add("level", &LevelLoaderManager::level);
  f.Add("topToBottom", &LevelLoaderManager::topToBottom);
  f.Add("playerManager", &LevelLoaderManager::playerManager);
  f.Add("debugWorld", &LevelLoaderManager::debugWorld);
  f.Add("debugGameModes", &LevelLoaderManager::debugGameModes);
  f.Add("debugPlayerStructure", &LevelLoaderManager::debugPlayerStructure);
  f.Add("levelLoader", &LevelLoaderManager::levelLoader);
  f.Method("ResetLevel", &LevelLoaderManager::ResetLevel);
  f.Method("OnChangeCharacterStandard", &LevelLoaderManager::OnChangeCharacterStandard);
});
}  // namespace

void LevelLoaderManager::Awake() {
  if (levelOverride) level = *levelOverride;
  if (playerTypeOverride) debugGameModes = *playerTypeOverride;
  EventManager::Instance().onPlayerDeath.Add(this, &LevelLoaderManager::OnPlayerDie);
  EventManager::Instance().onFinishLevel.Add(this, &LevelLoaderManager::OnLevelFinished);
  if (!dumpProvider_)
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) { out["levelFinished"] = levelFinished; });
}

void LevelLoaderManager::OnDestroy() {
  EventManager::Instance().onPlayerDeath.Remove(this, &LevelLoaderManager::OnPlayerDie);
  EventManager::Instance().onFinishLevel.Remove(this, &LevelLoaderManager::OnLevelFinished);
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void LevelLoaderManager::Start() {
  currentLevel = std::make_shared<LevelInfo>(debugWorld, debugGameModes, debugPlayerStructure, level, false, false,
                                             false, 0, 0, 0, topToBottom);
  if (LevelLoader* loader = levelLoader.get()) {
    // TryLoadLevel does not clear when the file yields no level, and it never sets parent, so both
    // are done here; a failed load then leaves no old layers behind.
    loader->Clear();
    loader->parent = loader->transform();
    std::string why;
    // The test scene lays out the level it was asked for or nothing: no fallback course.
    if (!loader->TryLoadLevel(level, topToBottom, 0, true, why)) {
      bool fromCommandLine = levelOverride.has_value();
      Log::Alert(std::string(fromCommandLine ? "--level " : "level test scene: level ") + "\"" + level +
                 "\" gives no course (" + why + ")");
      // A bad --level is a usage error; a bad level in the scene's own data a runtime failure.
      Engine::Instance().RequestQuit(fromCommandLine ? 2 : 1);
      return;
    }
  }
  PlayerManager* pm = playerManager.get();
  // Without a manager the course stays laid out and no quit is requested, unlike a course that
  // fails to load.
  if (!pm) {
    Log::Error("LevelLoaderManager: no player manager; the test run does not start");
    return;
  }
  // Comes before OnStartGame so that the run begins with the replacement in place.
  if (controllerOverride) {
    std::string why;
    if (!PlaceOtherController(*pm, debugGameModes, debugPlayerStructure, *controllerOverride, why)) {
      Log::Alert("--controller: " + why);
      Engine::Instance().RequestQuit(2);
      return;
    }
  }
  // The manager sets itself up on its own first frame; the run starts after that.
  if (pm->started()) pm->OnStartGame(currentLevel, false);
  else StartRoutine(StartWhenReady());
}

Routine LevelLoaderManager::StartWhenReady() {
  // The wait also ends when the manager disappears, or the routine would never finish; the pointer
  // is therefore looked up again below.
  co_await WaitUntil([this] { return !playerManager || playerManager->started(); });
  if (PlayerManager* pm = playerManager.get()) pm->OnStartGame(currentLevel, false);
}

// Reuses the descriptor and leaves the course alone. The debug fields are copied over it again, so
// changes made to them since the last run take effect.
void LevelLoaderManager::ResetLevel() {
  if (!currentLevel) return;
  levelFinished = false;
  currentLevel->world = debugWorld;
  currentLevel->currentGameplay = debugGameModes;
  currentLevel->visual = debugPlayerStructure;
  if (PlayerManager* pm = playerManager.get()) pm->OnStartGame(currentLevel, false);
}

void LevelLoaderManager::OnChangeCharacterStandard() {
  if (!currentLevel) return;
  currentLevel->visual = PlayerVisuals::OneBall;
  ResetLevel();
}

void LevelLoaderManager::OnLevelFinished() { levelFinished = true; }

void LevelLoaderManager::OnPlayerDie() {
  // A death can be announced before Start has made a descriptor.
  if (currentLevel) currentLevel->OnFinish();
}

}  // namespace zorbly
