#pragma once
// The continue offer over the play field after a death: one continue from the checkpoint of
// the death layer for a rewarded video, with a countdown bar. Opened only by the page
// manager's OpenCheckpointContinuePopup; the game manager decides when (once per run).
//
//   Offering (countdown) --time out / decline--> closed, cancel callback (the run ends)
//   Offering --continue--> Waiting (countdown stopped; a video shows, or none was ready)
//   Waiting --video watched--> Tap hint (ball back at the checkpoint, idle; accept callback)
//   Waiting --video not watched--> closed, cancel callback
//   Tap hint --tap--> closed, tap callback (play resumes)
#include "menus/MenuPopup.h"

namespace zorbly {

class Button;
class Image;

class ContinueCheckPopup : public MenuPopup {
 public:
  // ---- configured ----
  float timerSeconds = 4;
  Ref<Image> progressBar;               // fill amount = time left, 1 = full
  Ref<GameObject> popupContainer;       // the offer panel
  Ref<GameObject> backgroundContainer;  // the backdrop; active while the game is in a continue
  Ref<GameObject> uiTapText;            // the tap hint after a granted continue
  Ref<Button> okButton;                 // the continue button

  // ---- state of the current offer ----
  OnOk onOkContinue;
  OnCancel onChanceContinue;
  OnOk onTap;
  float endTime = 0;
  bool timerStarted = false;

  static constexpr float kButtonLockSeconds = 4;

  void OpenPopup(OnOk _onOk, OnCancel _onCancel, OnOk _onTap) override;
  void OnOkButton();
  void OnTap();
  void CancelPopup();
  void ClosePopup() override;
  void SwitchContent(bool showText);
  bool isInContinue() const;
  bool IsInContinue() const override { return isInContinue(); }
  // The offer panel is up (counting down or waiting for a video).
  bool IsOffering() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void VideoClosed(bool rewarded);
  void EndOffer();
  Routine LockOkButton();
  int dumpProvider_ = 0;
};

}  // namespace zorbly
