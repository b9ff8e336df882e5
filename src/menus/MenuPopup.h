#pragma once
// The base of every popup: open and close clips ("OpenAnim", "CloseAnim") and the OK and
// cancel callbacks set by the popup's open operation. The page manager forwards its popup
// requests to the virtual entry points below; each popup overrides the ones it answers.
#include <functional>
#include <string>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;

class MenuPopup : public Component {
 public:
  using OnOk = std::function<void()>;
  using OnCancel = std::function<void()>;

  MenuPopup() = default;

  Ref<Animation> anim;         // may be absent
  Ref<GameObject> background;  // the popup's root; active while it is open
  OnOk onOk;
  OnCancel onCancel;

  void SetButtons(OnCancel _onCancel, OnOk _onOk);
  void SetButtons(OnOk _onOk);
  void ClearDelegates();
  void Open();
  void Close();
  bool isOpen() const;
  void OnOkBtn();
  void OnCancelBtn();

  // ---- entry points of the page manager's forwarders ----
  // The defaults keep the callbacks and open the popup; texts are the popup's own business.
  virtual void OpenPopup();
  virtual void OpenPopup(OnOk _onOk);
  virtual void OpenPopup(OnOk _onOk, OnCancel _onCancel, OnOk _onTap);
  virtual void OpenPopup(const std::string& title, const std::string& info, const std::string& okText, OnOk _onOk);
  virtual void OpenPopup(const std::string& title, const std::string& info, const std::string& okText,
                         const std::string& cancelText, OnOk _onOk, OnCancel _onCancel);
  virtual void ClosePopup() { Close(); }
  virtual void StartWaitAnim() {}
  virtual void StartIdleAnim() {}
  virtual void ChangeText(const std::string& okText, const std::string& infoText) {}
  virtual void Enter() { Open(); }
  // The continue popup answers whether it is offering to continue.
  virtual bool IsInContinue() const { return false; }

 private:
  void CloseNow();
  Routine CloseRoutine();
};

template <class T>
void AddMenuPopupFields(FieldList<T>& f) {
  f.Add("anim", &MenuPopup::anim);
  f.Add("background", &MenuPopup::background);
  f.Method("OnOkBtn", &MenuPopup::OnOkBtn);
  f.Method("OnCancelBtn", &MenuPopup::OnCancelBtn);
}

}  // namespace zorbly
