/*
 * Binds the shared selector behaviour to the standard list's progress in the profile. A win passes
 * through the base class, which opens the next entry, before this level is recorded as finished;
 * after that the player may be asked for a rating. The unlock offer and its picture both go to the
 * level just past the stored one.
 */
#include "selection/LevelSelectorStandard.h"

#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
int UnlockedStandard() {
  UserData* user = LevelSelectorBase::Profile();
  return user ? user->currentUnlockedLevel : 1;
}
}  // namespace

void LevelSelectorStandard::Init(bool _locked, int _id, bool _done) {
  LevelSelectorBase::Init(_locked, _id, _done);
  SetUnlockableTexture(id == UnlockedStandard() + 1);
}

void LevelSelectorStandard::OnPlay() {
  PlayButtonSound();
  StartLevel(MakeLevelInfo(false, false));
}

void LevelSelectorStandard::Unlock() {
  LevelSelectorBase::Unlock();
  // Raises the stored level and never lowers it: from 7, unlocking 8 stores 8, while unlocking 5
  // leaves 7.
  if (UserData* user = Profile(); user && user->currentUnlockedLevel < id) user->SetCurrentUnlockedLevel(id);
}

void LevelSelectorStandard::OnLevelFinish() {
  LevelSelectorBase::OnLevelFinish();
  if (GameObject* g = uiLevelDoneGO.get()) g->SetActive(true);
  UserData* user = Profile();
  if (user) user->AddLevelFinished(id);
  // The popup needs a profile not yet marked as reviewed, so without a profile no rating is asked
  // for.
  if (AsksForRating(id) && user && !user->reviewed)
    if (UIManager* ui = UIManager::Instance()) ui->OpenRatePopup();
}

void LevelSelectorStandard::OnLockButton() {
  PlayButtonSound();
  OfferUnlock(UnlockedStandard());
}

void LevelSelectorStandard::OnContinue() { ContinueAfterWin(MenuPages::LevelSelectorPage, MenuPages::CreditPage); }

void LevelSelectorStandard::OnUnlockAction() { SkipToNext(MenuPages::LevelSelectorPage); }

static const bool kLevelSelectorStandardRegistered = RegisterComponent<LevelSelectorStandard>(
    "LevelSelectorStandard", [](FieldList<LevelSelectorStandard>& f) { AddLevelSelectorFields(f); });

}  // namespace zorbly
