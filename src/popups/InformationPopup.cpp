/*
 * Shows a message with one button that can turn into a progress display and then into a result.
 * OpenPopup sets the texts and action, StartWaitAnim disables the button and starts Dots, and
 * ChangeText or ClosePopup ends the wait. waitAnimStarted is both the record of a wait and the
 * condition that keeps Dots looping.
 */
#include "popups/InformationPopup.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "popups/WaitingDots.h"

namespace zorbly {

void InformationPopup::OpenPopup(const std::string& _title, const std::string& _info, const std::string& _okText,
                                 OnOk _onOk) {
  // Dots left running by an earlier opening would cover the new button text.
  if (waitAnimStarted) EndWaitAnim();
  ClearDelegates();
  if (title) title->text = _title;
  if (info) info->text = _info;
  if (okText) okText->text = _okText;
  SetButtons(std::move(_onOk));  // none: the OK button closes the popup
  Open();
}

void InformationPopup::StartWaitAnim() {
  StopRoutine("Dots");  // started again: one routine, counting from the start
  // Set before the routine starts, because Dots ends as soon as it finds the flag false.
  waitAnimStarted = true;
  dotsCounter = 1;
  if (onBtn) onBtn->interactable = false;
  StartRoutine("Dots", Dots());
}

Routine InformationPopup::Dots() {
  while (waitAnimStarted) {
    if (okText) okText->text = WaitingDots("Loading", dotsCounter);
    ++dotsCounter;
    co_await WaitSeconds(1);
  }
}

void InformationPopup::EndWaitAnim() {
  waitAnimStarted = false;
  StopRoutine("Dots");
  if (onBtn) onBtn->interactable = true;
}

void InformationPopup::ChangeText(const std::string& btnText, const std::string& infoText) {
  // Ending the wait first keeps Dots from writing over the new button text, and it enables the
  // button again. The title and the button's action stay as OpenPopup set them.
  EndWaitAnim();
  if (okText) okText->text = btnText;
  if (info) info->text = infoText;
}

void InformationPopup::ClosePopup() {
  if (waitAnimStarted) EndWaitAnim();
  Close();
}

void InformationPopup::PlaySound() { PlayButtonSound(); }

static const bool kInformationPopupRegistered =
    RegisterComponent<InformationPopup>("InformationPopup", [](FieldList<InformationPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("title", &InformationPopup::title);
      f.Add("info", &InformationPopup::info);
      f.Add("okText", &InformationPopup::okText);
      f.Add("onBtn", &InformationPopup::onBtn);
      f.Method("PlaySound", &InformationPopup::PlaySound);
    });

}  // namespace zorbly
