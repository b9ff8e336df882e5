#pragma once
// A title, a message, OK and cancel. While the OK action works, waiting dots on the OK button
// lock both buttons until the popup is closed.
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Button;
class Text;

class ConfirmationPopup : public MenuPopup {
 public:
  Ref<Text> title;
  Ref<Text> info;
  Ref<Text> okText;
  Ref<Text> cancelText;
  Ref<Button> okBtn;
  Ref<Button> cancelBtn;

  // Run-time state (not configured).
  bool waitAnimStarted = false;
  int dotsCounter = 0;

  void OpenPopup(const std::string& _title, const std::string& _info, const std::string& _okText,
                 const std::string& _cancelText, OnOk _onOk, OnCancel _onCancel) override;
  void StartWaitAnim() override;
  void ClosePopup() override;
  void PlaySound();

 private:
  void EndWaitAnim();
  void SetInteractable(bool on);
  Routine Dots();
};

}  // namespace zorbly
