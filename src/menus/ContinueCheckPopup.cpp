/*
 * Runs the countdown of a continue offer and turns its outcome into one of the callbacks given to
 * OpenPopup. Update cancels the offer when the time is up; OnOkButton stops the clock and asks for
 * a rewarded video, whose result reaches VideoClosed and leads to the tap hint or to CancelPopup.
 * OnTap and CancelPopup end the offer through EndOffer before they call back and close.
 */
#include "menus/ContinueCheckPopup.h"

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/services/Automation.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "services/AdsManager.h"

namespace zorbly {

void ContinueCheckPopup::Awake() {
  // The provider captures this, so OnDestroy has to remove it; an id of 0 stands for none
  // registered.
  dumpProvider_ = Automation::AddDumpProvider([this](Json& out) { out["continueOffered"] = IsOffering(); });
}

void ContinueCheckPopup::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

bool ContinueCheckPopup::isInContinue() const { return backgroundContainer && backgroundContainer->activeInHierarchy(); }

// SwitchContent turns the panel off for the tap hint, so this becomes false there although the
// popup is still open.
bool ContinueCheckPopup::IsOffering() const {
  return isOpen() && popupContainer && popupContainer->activeSelf();
}

void ContinueCheckPopup::OpenPopup(OnOk _onOk, OnCancel _onCancel, OnOk _onTap) {
  onOkContinue = std::move(_onOk);
  onChanceContinue = std::move(_onCancel);
  onTap = std::move(_onTap);
  endTime = static_cast<float>(Time::time) + timerSeconds;
  timerStarted = true;
  if (Image* bar = progressBar.get()) bar->fillAmount = 1;
  // A lock left from the last offer (its routine ended with the popup) must not carry over.
  StopRoutine("LockOkButton");
  if (Button* b = okButton.get()) b->interactable = true;
  SwitchContent(false);
  Open();
}

void ContinueCheckPopup::Update() {
  if (!timerStarted) return;
  float now = static_cast<float>(Time::time);
  if (now <= endTime) {
    // With timerSeconds 4 and an opening at 10, endTime is 14: at 13 the bar shows (14 - 13) / 4 =
    // 0.25, and the first update past 14 cancels.
    if (Image* bar = progressBar.get()) bar->fillAmount = timerSeconds > 0 ? (endTime - now) / timerSeconds : 0;
  } else {
    CancelPopup();
  }
}

void ContinueCheckPopup::OnOkButton() {
  // Stopped first, so the offer cannot time out behind the video. With no video ready the panel
  // stays up, clock stopped, and the button can be pressed again after the lock.
  timerStarted = false;
  GameManager* gm = GameManager::Instance();
  AdsManager* ads = gm ? gm->adsManager.get() : nullptr;
  if (ads && ads->IsRewardVideoAvailable()) {
    // The video ends later, so the callback asks the Ref for the popup again instead of relying on
    // this.
    Ref<ContinueCheckPopup> self(this);
    ads->ShowRewardBasedVideo([self](bool rewarded) {
      if (ContinueCheckPopup* p = self.get()) p->VideoClosed(rewarded);
    });
  }
  StopRoutine("LockOkButton");
  StartRoutine("LockOkButton", LockOkButton());
  Analytics().Send("qelvo.ContinuePressed",
                   {{"CurrentScore", gm ? gm->ActualScore() : 0}, {"BestScore", gm ? gm->bestScore : 0}});
}

Routine ContinueCheckPopup::LockOkButton() {
  if (Button* b = okButton.get()) b->interactable = false;
  co_await WaitSeconds(kButtonLockSeconds);
  if (Button* b = okButton.get()) b->interactable = true;
}

void ContinueCheckPopup::VideoClosed(bool rewarded) {
  if (rewarded) {
    SwitchContent(true);
    if (onOkContinue) {
      // Called through a copy, so the function survives if the callback clears or replaces
      // onOkContinue.
      OnOk cb = onOkContinue;
      cb();
    } else {
      ClosePopup();
    }
    Analytics().Send("qelvo.ContinueRewarded", {{"WasRewarded", true}});
  } else {
    Analytics().Send("qelvo.ContinueRewarded", {{"WasRewarded", false}});
    CancelPopup();
  }
}

void ContinueCheckPopup::OnTap() {
  PlayButtonSound();
  // Copied because EndOffer empties onTap before the call.
  OnOk cb = onTap;
  EndOffer();
  if (cb) cb();
  Close();
}

void ContinueCheckPopup::CancelPopup() {
  OnCancel cb = onChanceContinue;
  // Cleared before the call, so the run cannot be ended twice by one offer.
  EndOffer();
  if (cb) cb();
  Close();
}

// Stops the clock and closes without running a callback; the stored ones stay until EndOffer or
// the next OpenPopup.
void ContinueCheckPopup::ClosePopup() {
  timerStarted = false;
  Close();
}

void ContinueCheckPopup::EndOffer() {
  timerStarted = false;
  onOkContinue = nullptr;
  onChanceContinue = nullptr;
  onTap = nullptr;
}

void ContinueCheckPopup::SwitchContent(bool showText) {
  if (popupContainer) popupContainer->SetActive(!showText);
  if (uiTapText) uiTapText->SetActive(showText);
}

static const bool kContinueCheckPopupRegistered =
    RegisterComponent<ContinueCheckPopup>("ContinueCheckPopup", [](FieldList<ContinueCheckPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("timerSeconds", &ContinueCheckPopup::timerSeconds);
      f.Add("progressBar", &ContinueCheckPopup::progressBar);
      f.Add("popupContainer", &ContinueCheckPopup::popupContainer);
      f.Add("backgroundContainer", &ContinueCheckPopup::backgroundContainer);
      f.Add("uiTapText", &ContinueCheckPopup::uiTapText);
      f.Add("okButton", &ContinueCheckPopup::okButton);
      f.Method("OnOkButton", &ContinueCheckPopup::OnOkButton);
      f.Method("OnTap", &ContinueCheckPopup::OnTap);
      f.Method("CancelPopup", &ContinueCheckPopup::CancelPopup);
      f.Method("ClosePopup", &ContinueCheckPopup::ClosePopup);
    });

}  // namespace zorbly
