#pragma once
// One level of a game mode's list, created by the mode's level-list page from its template.
// Its progress lives in the mode's entry of the profile (unlocked level, finished levels),
// and it shows its level number on both faces.
#include <string>

#include "selection/LevelSelectorBase.h"

namespace zorbly {

class Text;

class LevelSelectorMode : public LevelSelectorBase {
 public:
  LevelSelectorMode() = default;

  // ---- configured ----
  Ref<Text> uiLevel;          // the number on the locked face
  Ref<Text> uiUnlockedLevel;  // the number on the unlocked face
  Ref<GameObject> uiDone;

  using LevelSelectorBase::Init;
  void Init(bool _locked, bool _done, int _id, const std::string& _level, PlayerVisuals _playerVisual,
            PlayerType _playerType, World _world, bool _topToBottom);
  // The selector of the level after this one.
  void SetLockLevel(LevelSelectorBase* _level);

  void OnPlay() override;
  void OnLevelFinish() override;
  void Unlock() override;
  void OnContinue() override;
  void OnLockButton() override;
  void OnUnlockAction() override;

 private:
  int UnlockedInMode() const;
};

}  // namespace zorbly
