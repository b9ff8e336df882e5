#pragma once
// Small records passed between the parts of the game: an endless course with its controller,
// the design settings of an A/B cohort, one mode's stored progress, and what a mode hands to
// its level-list page.
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/PlayerSkin.h"

namespace zorbly {

struct LevelsAndModes {
  std::string Level;  // level-file name of an endless course
  zorbly::PlayerType PlayerType = zorbly::PlayerType::Default01;

  template <class L>
  static void Reflect(L& f) {
    f.Add("Level", &LevelsAndModes::Level);
    f.Add("PlayerType", &LevelsAndModes::PlayerType);
  }
};

struct DesignModesInfo {
  int designModeId = -1;  // position in the cohort list; -1 for the default settings
  std::string cohortName;
  LevelsAndModes gameplay;
  PlayerSkin skin;
  bool useVibration = false;
  bool useCohortSwish = false;
  bool useFlashOnSwish = false;

  template <class L>
  static void Reflect(L& f) {
    f.Add("designModeId", &DesignModesInfo::designModeId);
    f.Add("cohortName", &DesignModesInfo::cohortName);
    f.Add("gameplay", &DesignModesInfo::gameplay);
    f.Add("skin", &DesignModesInfo::skin);
    f.Add("useVibration", &DesignModesInfo::useVibration);
    f.Add("useCohortSwish", &DesignModesInfo::useCohortSwish);
    f.Add("useFlashOnSwish", &DesignModesInfo::useFlashOnSwish);
  }
};

// Stored progress of one mode's level list.
struct LevelInformation {
  LevelInformation() = default;
  LevelInformation(int _endlessMaxScore, int _currentUnlockedLevel, std::vector<int> _finishedLevels,
                   bool _topToBottom, int _currentStars)
      : endlessMaxScore(_endlessMaxScore),
        finishedLevels(std::move(_finishedLevels)),
        currentUnlockedLevel(_currentUnlockedLevel),
        topToBottom(_topToBottom),
        currentStars(_currentStars) {}

  int endlessMaxScore = 0;
  std::vector<int> finishedLevels;
  int currentUnlockedLevel = 1;
  bool topToBottom = true;
  int currentStars = 0;

  bool operator==(const LevelInformation&) const = default;
};

struct LevelParameters {
  LevelParameters() = default;
  LevelParameters(std::vector<std::string> _levels, LevelInformation _levelInfo, PlayerVisuals _playerVisual,
                  zorbly::PlayerType _playerType, zorbly::World _world)
      : levels(std::move(_levels)),
        levelInfo(std::move(_levelInfo)),
        playerVisual(_playerVisual),
        playerType(_playerType),
        world(_world) {}

  std::vector<std::string> levels;
  LevelInformation levelInfo;
  PlayerVisuals playerVisual = PlayerVisuals::OneBall;
  zorbly::PlayerType playerType = zorbly::PlayerType::Default01;
  zorbly::World world = zorbly::World::Normal;
};

}  // namespace zorbly
