#pragma once
// The offer to unlock the next locked level of a list for a rewarded video. The video is
// shown only after a reachability check; watched to the end, the popup's OK action (unlock
// the level) runs and the popup closes. A closed or failed video leaves everything as it was,
// the popup open.
#include "menus/MenuPopup.h"

namespace zorbly {

class Button;

class UnlockLevelPopup : public MenuPopup {
 public:
  static constexpr float kButtonLockSeconds = 4;

  Ref<Button> okButton;  // the watch-video button

  // The OK action becomes `_onOk` followed by closing the popup.
  void OpenPopup(OnOk _onOk) override;
  using MenuPopup::OpenPopup;
  void ClosePopup() override;
  // The watch-video button: the reachability check first, then OnAdsOkBtn.
  void CheckInternetAndShowAd();
  void OnAdsOkBtn();
  void OnAdsTest(bool success);

 private:
  Routine LockOkButton();
};

}  // namespace zorbly
