/*
 * Runs the offer from button press to unlocked level. CheckInternetAndShowAd pings first, a
 * successful ping leads to OnAdsOkBtn, and a rewarded video leads through OnAdsTest to the OK
 * action set by OpenPopup. The callbacks hold a Ref and test it, since the popup may be gone when
 * they run.
 */
#include "popups/UnlockLevelPopup.h"

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Selectable.h"
#include "services/AdsManager.h"
#include "services/NetworkAvailable.h"

namespace zorbly {

void UnlockLevelPopup::OpenPopup(OnOk _onOk) {
  // Drops the action of an earlier offer before the new one is set.
  ClearDelegates();
  Ref<UnlockLevelPopup> self(this);
  SetButtons([self, action = std::move(_onOk)] {
    if (action) action();
    if (UnlockLevelPopup* p = self.get()) p->ClosePopup();
  });
  Open();
}

void UnlockLevelPopup::ClosePopup() {
  PlayButtonSound();
  Close();
}

void UnlockLevelPopup::CheckInternetAndShowAd() {
  GameManager* gm = GameManager::Instance();
  NetworkAvailable* network = gm ? gm->network.get() : nullptr;
  if (!network) return;
  Ref<UnlockLevelPopup> self(this);
  network->PingService(
      [self] {
        if (UnlockLevelPopup* p = self.get()) p->OnAdsOkBtn();
      },
      nullptr);
}

void UnlockLevelPopup::OnAdsOkBtn() {
  PlayButtonSound();
  // The lock starts only after the ping, so two quick presses can both get here. Stopping the
  // older lock keeps it from freeing the button early: calls at 0 s and 3 s free it at 7 s, not at
  // 4 s.
  StopRoutine("LockOkButton");
  StartRoutine("LockOkButton", LockOkButton());
  GameManager* gm = GameManager::Instance();
  AdsManager* ads = gm ? gm->adsManager.get() : nullptr;
  if (!ads || !ads->IsRewardVideoAvailable()) return;
  Ref<UnlockLevelPopup> self(this);
  ads->ShowRewardBasedVideo([self](bool rewarded) {
    if (UnlockLevelPopup* p = self.get()) p->OnAdsTest(rewarded);
  });
}

void UnlockLevelPopup::OnAdsTest(bool success) {
  if (success) OnOkBtn();
}

Routine UnlockLevelPopup::LockOkButton() {
  if (Button* b = okButton.get()) b->interactable = false;
  co_await WaitSeconds(kButtonLockSeconds);
  // Looked up again, as the button may have gone during the wait.
  if (Button* b = okButton.get()) b->interactable = true;
}

static const bool kUnlockLevelPopupRegistered =
    RegisterComponent<UnlockLevelPopup>("UnlockLevelPopup", [](FieldList<UnlockLevelPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("okButton", &UnlockLevelPopup::okButton);
      f.Method("ClosePopup", &UnlockLevelPopup::ClosePopup);
      f.Method("CheckInternetAndShowAd", &UnlockLevelPopup::CheckInternetAndShowAd);
      f.Method("OnAdsOkBtn", &UnlockLevelPopup::OnAdsOkBtn);
    });

}  // namespace zorbly
