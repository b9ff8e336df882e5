/*
 * Ties the shared selector behaviour to the extreme progress in the profile. Each override that
 * changes progress runs the base version first, for the faces and the next entry, and then stores
 * its own result. The unlocked level read here decides both the lock picture and the unlock offer.
 */
#include "selection/LevelSelectorExtreme.h"

#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
int UnlockedExtreme() {
  UserData* user = LevelSelectorBase::Profile();
  return user ? user->unlockedExtremeLevel : 1;
}
}  // namespace

void LevelSelectorExtreme::Init(bool _locked, int _id, bool _done) {
  LevelSelectorBase::Init(_locked, _id, _done);
  // Needs the base Init first, since that sets `id`. Without a profile the unlocked level counts
  // as 1, so level 2 gets the unlockable picture.
  SetUnlockableTexture(id == UnlockedExtreme() + 1);
}

void LevelSelectorExtreme::OnPlay() {
  PlayButtonSound();
  StartLevel(MakeLevelInfo(true, false));
}

void LevelSelectorExtreme::Unlock() {
  LevelSelectorBase::Unlock();
  // The stored level can only rise here: with 6 stored, unlocking entry 4 changes its face but not
  // the profile.
  if (UserData* user = Profile(); user && user->unlockedExtremeLevel < id) user->SetUnlockedExtremeLevel(id);
}

void LevelSelectorExtreme::OnLevelFinish() {
  LevelSelectorBase::OnLevelFinish();
  if (GameObject* g = uiLevelDoneGO.get()) g->SetActive(true);
  UserData* user = Profile();
  if (user) user->AddExtremeLevel(id);
}

void LevelSelectorExtreme::OnLockButton() {
  PlayButtonSound();
  OfferUnlock(UnlockedExtreme());
}

void LevelSelectorExtreme::OnContinue() { ContinueAfterWin(MenuPages::LevelSelectorPage, MenuPages::CreditPage); }

void LevelSelectorExtreme::OnUnlockAction() { SkipToNext(MenuPages::LevelSelectorPage); }

static const bool kLevelSelectorExtremeRegistered = RegisterComponent<LevelSelectorExtreme>(
    "LevelSelectorExtreme", [](FieldList<LevelSelectorExtreme>& f) { AddLevelSelectorFields(f); });

}  // namespace zorbly
