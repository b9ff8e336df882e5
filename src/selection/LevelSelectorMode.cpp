/*
 * Runs a mode level whose progress is found in the profile by player type and world together, so
 * each such pair advances separately. The owner fills an entry through the long Init and links it
 * to its successor with SetLockLevel. From then on play, win and skip follow the base class, with
 * the overrides adding the profile writes and the mode's own pages.
 */
#include "selection/LevelSelectorMode.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"

namespace zorbly {

int LevelSelectorMode::UnlockedInMode() const {
  UserData* user = Profile();
  return user ? user->GetModUnlockedLevel(playerType, world) : 1;
}

// Here `_done` comes before `_id`, the reverse of the base Init, and bool and int convert to each
// other silently, so check the order at each call. The base version is not called.
void LevelSelectorMode::Init(bool _locked, bool _done, int _id, const std::string& _level,
                             PlayerVisuals _playerVisual, PlayerType _playerType, World _world, bool _topToBottom) {
  anim = Ref<Animation>(GetComponent<Animation>());
  id = _id;
  locked = _locked;
  // The done mark only; `done` itself stays as it is.
  if (GameObject* g = uiDone.get()) g->SetActive(_done);
  const std::string number = std::to_string(id);
  if (Text* t = uiLevel.get()) t->text = number;
  if (Text* t = uiUnlockedLevel.get()) t->text = number;
  SetLevel();
  level = _level;
  PlayerVisual = _playerVisual;
  playerType = _playerType;
  world = _world;
  topToBottom = _topToBottom;
  // Must follow the assignments of `playerType` and `world`, which UnlockedInMode uses as its
  // lookup key; earlier, it would read the progress of another mode.
  SetUnlockableTexture(id == UnlockedInMode() + 1);
  if (!locked)
    if (Animation* a = anim.get()) a->Play();
}

// The link decides what a win opens and where continue leads: an entry left without one goes to
// the mode credits.
void LevelSelectorMode::SetLockLevel(LevelSelectorBase* _level) { unlockLevel = Ref<LevelSelectorBase>(_level); }

void LevelSelectorMode::OnPlay() {
  PlayButtonSound();
  StartLevel(MakeLevelInfo(false, true));
}

void LevelSelectorMode::OnLevelFinish() {
  LevelSelectorBase::OnLevelFinish();
  if (UserData* user = Profile()) user->SetModFinishedLevel(playerType, world, id);
  if (GameObject* g = uiDone.get()) g->SetActive(true);
}

void LevelSelectorMode::Unlock() {
  LevelSelectorBase::Unlock();
  // Compares before writing, so opening an earlier level never lowers the mode's stored progress.
  if (UserData* user = Profile(); user && user->GetModUnlockedLevel(playerType, world) < id)
    user->SetModUnlockedLevel(playerType, world, id);
}

void LevelSelectorMode::OnContinue() { ContinueAfterWin(MenuPages::ModLevelSelector, MenuPages::CreditModePage); }

void LevelSelectorMode::OnLockButton() {
  PlayButtonSound();
  OfferUnlock(UnlockedInMode());
}

void LevelSelectorMode::OnUnlockAction() { SkipToNext(MenuPages::ModLevelSelector); }

static const bool kLevelSelectorModeRegistered =
    RegisterComponent<LevelSelectorMode>("LevelSelectorMode", [](FieldList<LevelSelectorMode>& f) {
      AddLevelSelectorFields(f);
      f.Add("uiLevel", &LevelSelectorMode::uiLevel);
      f.Add("uiUnlockedLevel", &LevelSelectorMode::uiUnlockedLevel);
      f.Add("uiDone", &LevelSelectorMode::uiDone);
    });

}  // namespace zorbly
