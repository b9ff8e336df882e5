#pragma once
// A title and a message while an action runs: the action starts as the popup opens, and its
// caller closes the popup when the action is done.
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Text;

class FetchPopup : public MenuPopup {
 public:
  Ref<Text> title;
  Ref<Text> info;

  // The button texts are not shown; `_onOk` is the action to run and must be given.
  void OpenPopup(const std::string& _title, const std::string& _info, const std::string& _okText,
                 const std::string& _cancelText, OnOk _onOk, OnCancel _onCancel) override;
  void StartIdleAnim() override;
  void ClosePopup() override;
  void PlaySound();
};

}  // namespace zorbly
