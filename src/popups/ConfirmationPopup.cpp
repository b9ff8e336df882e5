/*
 * Asks the user to confirm or cancel, and can show that the confirmed action is still working.
 * OpenPopup fills in the texts and actions, StartWaitAnim locks both buttons and lets the Dots
 * routine rewrite the OK text, and ClosePopup undoes the lock. waitAnimStarted records that a wait
 * is running, so opening and closing know whether to end it.
 */
#include "popups/ConfirmationPopup.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "popups/WaitingDots.h"

namespace zorbly {

void ConfirmationPopup::OpenPopup(const std::string& _title, const std::string& _info, const std::string& _okText,
                                  const std::string& _cancelText, OnOk _onOk, OnCancel _onCancel) {
  // Dots left running by a popup that was never closed would cover the new OK text.
  if (waitAnimStarted) EndWaitAnim();
  // Old actions are cleared before the new ones are set; the other way round, the new ones would
  // be lost.
  ClearDelegates();
  if (title) title->text = _title;
  if (info) info->text = _info;
  if (okText) okText->text = _okText;
  if (cancelText) cancelText->text = _cancelText;
  // SetButtons takes the cancel action first, the reverse of this method's own parameters.
  SetButtons(std::move(_onCancel), std::move(_onOk));
  Open();
}

void ConfirmationPopup::SetInteractable(bool on) {
  if (okBtn) okBtn->interactable = on;
  if (cancelBtn) cancelBtn->interactable = on;
}

void ConfirmationPopup::StartWaitAnim() {
  // A second start replaces the running routine, so two of them never advance dotsCounter
  // together.
  StopRoutine("Dots");
  waitAnimStarted = true;
  dotsCounter = 1;
  SetInteractable(false);
  StartRoutine("Dots", Dots());
}

// Runs until the popup is closed.
Routine ConfirmationPopup::Dots() {
  while (true) {
    if (okText) okText->text = WaitingDots("Wait", dotsCounter);
    ++dotsCounter;
    co_await WaitSeconds(1);
  }
}

// The OK text keeps its last dots; the next OpenPopup writes a new one.
void ConfirmationPopup::EndWaitAnim() {
  StopRoutine("Dots");
  waitAnimStarted = false;
  SetInteractable(true);
}

void ConfirmationPopup::ClosePopup() {
  if (waitAnimStarted) EndWaitAnim();
  Close();
}

void ConfirmationPopup::PlaySound() { PlayButtonSound(); }

static const bool kConfirmationPopupRegistered =
    RegisterComponent<ConfirmationPopup>("ConfirmationPopup", [](FieldList<ConfirmationPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("title", &ConfirmationPopup::title);
      f.Add("info", &ConfirmationPopup::info);
      f.Add("okText", &ConfirmationPopup::okText);
      f.Add("cancelText", &ConfirmationPopup::cancelText);
      f.Add("okBtn", &ConfirmationPopup::okBtn);
      f.Add("cancelBtn", &ConfirmationPopup::cancelBtn);
      f.Method("PlaySound", &ConfirmationPopup::PlaySound);
    });

}  // namespace zorbly
