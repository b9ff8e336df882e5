#pragma once
// One entry of a level list: bound to a level file, it knows the selector of the level that
// follows it and shows one of three faces, locked, unlocked or done. Tapping the unlocked face
// starts the level (OnPlay); tapping the locked one may offer to unlock it (OnLockButton).
// Winning marks the level done and unlocks the next one. The standard and extreme lists and
// the game modes' lists derive from this base; each kind keeps its own progress in the
// profile.
#include <string>

#include "core/GameEnums.h"
#include "core/LevelInfo.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;
class UserData;

class LevelSelectorBase : public Component {
 public:
  static constexpr const char* kPulseClip = "UnlockedLevelAnimation";

  // ---- configured ----
  std::string level;  // level file name
  World world = World::Normal;
  PlayerVisuals PlayerVisual = PlayerVisuals::OneBall;
  PlayerType playerType = PlayerType::Default01;
  int continueThreshold = 0;  // baskets needed before a checkpoint continue is offered
  bool topToBottom = true;
  Ref<LevelSelectorBase> unlockLevel;  // the next level's selector; none for the last one
  Ref<GameObject> uiLockedGO;
  Ref<GameObject> uiUnlockedGO;
  Ref<GameObject> uiLevelDoneGO;
  Ref<GameObject> uiLockImage;        // lock picture of an ordinary locked level
  Ref<GameObject> uiUnlockableImage;  // lock picture of the level that can be unlocked now

  // ---- state ----
  Ref<Animation> anim;  // the selector's own clip player, found by Init
  bool locked = true;
  int id = 1;  // 1-based place in its list
  bool done = false;

  virtual void Init(bool _locked, int _id, bool _done);
  virtual void OnPlay() {}
  virtual void Unlock();
  virtual void OnLevelFinish();
  virtual void OnLevelLose(int _score);
  virtual void OnLockButton() {}
  virtual void OnContinue() {}
  virtual void OnUnlockAction();

  // The locked or the unlocked face, after `locked`.
  void SetLevel();
  // The unlockable picture when `status`, else the plain lock.
  void SetUnlockableTexture(bool status);

  // The player's profile, or null when the game manager is not up.
  static UserData* Profile();

  // The level to play next pulses whenever the list comes into view.
  void OnEnable() override;

  // Starts `info` on the in-game page and gives the ball its first push (a selector's level, a
  // mode's endless run).
  static void StartLevel(const LevelInfoPtr& info);

 protected:
  // A descriptor of this selector's level whose callbacks come back to this selector.
  LevelInfoPtr MakeLevelInfo(bool extreme, bool mode) const;
  // The unlock offer for this locked level, when it is the one after `unlockedValue`.
  void OfferUnlock(int unlockedValue);
  // After a win: the list page again, or `credits` when the last level of the list was won.
  void ContinueAfterWin(MenuPages list, MenuPages credits) const;
  // The skip offer after a rewarded video: the next level unlocked, then the list page.
  void SkipToNext(MenuPages list);

 private:
  Routine Pulse();
};

// The fields every selector shares; the kinds call it from their own registration.
template <class T>
void AddLevelSelectorFields(FieldList<T>& f) {
  f.Add("level", &LevelSelectorBase::level);
  f.Add("world", &LevelSelectorBase::world);
  f.Add("PlayerVisual", &LevelSelectorBase::PlayerVisual);
  f.Add("playerType", &LevelSelectorBase::playerType);
  f.Add("continueThreshold", &LevelSelectorBase::continueThreshold);
  f.Add("topToBottom", &LevelSelectorBase::topToBottom);
  f.Add("unlockLevel", &LevelSelectorBase::unlockLevel);
  f.Add("uiLockedGO", &LevelSelectorBase::uiLockedGO);
  f.Add("uiUnlockedGO", &LevelSelectorBase::uiUnlockedGO);
  f.Add("uiLevelDoneGO", &LevelSelectorBase::uiLevelDoneGO);
  f.Add("uiLockImage", &LevelSelectorBase::uiLockImage);
  f.Add("uiUnlockableImage", &LevelSelectorBase::uiUnlockableImage);
  f.Method("OnPlay", &LevelSelectorBase::OnPlay);
  f.Method("OnLockButton", &LevelSelectorBase::OnLockButton);
}

}  // namespace zorbly
