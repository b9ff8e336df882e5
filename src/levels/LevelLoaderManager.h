#pragma once
// The driver of the level test scene: starts a run of a chosen player type on the course the
// scene holds, without the game manager. Its descriptor stands in for the game manager's
// current level wherever the three-point rules need the running player type.
#include <optional>
#include <string>

#include "core/GameEnums.h"
#include "core/LevelInfo.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class PlayerManager;
class LevelLoader;

class LevelLoaderManager : public Component {
 public:
  std::string level = "level2";
  bool topToBottom = true;
  Ref<PlayerManager> playerManager;
  World debugWorld = World::Normal;
  PlayerType debugGameModes = PlayerType::Default01;
  PlayerVisuals debugPlayerStructure = PlayerVisuals::OneBall;
  // Optional: a loader that lays `level` out (streaming) before the run starts. None: the
  // course is whatever the scene already holds.
  Ref<LevelLoader> levelLoader;

  // The test descriptor, process-wide.
  static inline LevelInfoPtr currentLevel;
  // Set from the command line (--level, --player-type); they replace `level` and
  // `debugGameModes` of every test driver that wakes afterwards.
  static inline std::optional<std::string> levelOverride;
  static inline std::optional<PlayerType> playerTypeOverride;
  // --controller: a template of prefabs/player/other/ placed at the run's player type.
  static inline std::optional<std::string> controllerOverride;

  // Running state: the ball reached the course's finish since the test run started (dumps
  // show it as `levelFinished`, so a script can wait for the end of a level).
  bool levelFinished = false;

  void ResetLevel();
  void OnChangeCharacterStandard();
  void OnPlayerDie();
  void OnLevelFinished();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Routine StartWhenReady();
  int dumpProvider_ = 0;
};

}  // namespace zorbly
