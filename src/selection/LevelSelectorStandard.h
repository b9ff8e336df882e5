#pragma once
// A selector of the standard level list: its progress is the profile's unlocked level and
// finished levels; winning level 7 or 19 asks a player who has not rated the game for a
// rating.
#include "selection/LevelSelectorBase.h"

namespace zorbly {

class LevelSelectorStandard : public LevelSelectorBase {
 public:
  void Init(bool _locked, int _id, bool _done) override;
  void OnPlay() override;
  void Unlock() override;
  void OnLevelFinish() override;
  void OnLockButton() override;
  void OnContinue() override;
  void OnUnlockAction() override;

  // The wins after which the rating popup comes up.
  static bool AsksForRating(int levelId) { return levelId == 7 || levelId == 19; }
};

}  // namespace zorbly
