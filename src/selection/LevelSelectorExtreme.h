#pragma once
// A selector of the extreme level list: its progress is the profile's unlocked extreme level
// and finished extreme levels.
#include "selection/LevelSelectorBase.h"

namespace zorbly {

class LevelSelectorExtreme : public LevelSelectorBase {
 public:
  void Init(bool _locked, int _id, bool _done) override;
  void OnPlay() override;
  void Unlock() override;
  void OnLevelFinish() override;
  void OnLockButton() override;
  void OnContinue() override;
  void OnUnlockAction() override;
};

}  // namespace zorbly
