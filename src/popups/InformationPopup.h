#pragma once
// A title, a message and one button. Connection checks and sign-in use it: the button can show
// loading dots while something runs, and ChangeText puts the outcome on it.
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Button;
class Text;

class InformationPopup : public MenuPopup {
 public:
  Ref<Text> title;
  Ref<Text> info;
  Ref<Text> okText;
  Ref<Button> onBtn;

  // Run-time state (not configured).
  bool waitAnimStarted = false;
  int dotsCounter = 0;

  void OpenPopup(const std::string& _title, const std::string& _info, const std::string& _okText, OnOk _onOk) override;
  void StartWaitAnim() override;
  void ChangeText(const std::string& btnText, const std::string& infoText) override;
  void ClosePopup() override;
  void PlaySound();

 private:
  void EndWaitAnim();
  Routine Dots();
};

}  // namespace zorbly
