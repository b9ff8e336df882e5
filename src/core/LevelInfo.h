#pragma once
// The descriptor of one game to start. A page builds one and raises onStartGame with it; the
// game manager keeps it as the current level for the whole run (shared, because the win page
// marks it finished and the prize page reads that back).
#include <functional>
#include <memory>
#include <string>

#include "core/GameEnums.h"

namespace zorbly {

using OnLevelAction = std::function<void()>;
using OnEndLevelAction = std::function<void(int _score)>;

class LevelInfo {
 public:
  LevelInfo() = default;
  LevelInfo(World _world, PlayerType _type, PlayerVisuals _visual, std::string _level, bool _endless, bool _extreme,
            bool _mode, int _levelIndex, int _continueThreshold, int _bestScore, bool _topToBottom,
            OnLevelAction _onFinish = {}, OnEndLevelAction _onLose = {}, OnLevelAction _onContinue = {},
            OnLevelAction _onUnlock = {});

  World world = World::Normal;
  PlayerType currentGameplay = PlayerType::Default01;
  PlayerVisuals visual = PlayerVisuals::OneBall;
  int continuePopupThreshold = 0;
  bool isendless = false;
  std::string level;
  bool isMode = false;
  OnLevelAction onFinishLevel;
  OnLevelAction onContinueLevel;
  OnLevelAction onUnlockAction;
  OnEndLevelAction onLoseLevel;
  bool finished = false;
  int BestScore = 0;
  int levelIndex = 0;
  bool topToBottom = true;
  bool isExtreme = false;

  // A default controller played in the main scene becomes the variant of the player's cohort;
  // any other type, or any other scene (the level preview), keeps the given type.
  static PlayerType GetUserDefaultType(PlayerType _type);

  void OnFinish() const;
  void OnLose(int _score) const;
  void OnContinue() const;
  void OnUnlock() const;
};

using LevelInfoPtr = std::shared_ptr<LevelInfo>;

}  // namespace zorbly
