/*
 * Shows a message while an action runs, with cancelling as the only button action. OpenPopup both
 * sets up the popup and starts the action passed as _onOk; nothing here waits for its end.
 */
#include "popups/FetchPopup.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void FetchPopup::OpenPopup(const std::string& _title, const std::string& _info, const std::string&, const std::string&,
                           OnOk _onOk, OnCancel _onCancel) {
  ClearDelegates();
  if (title) title->text = _title;
  if (info) info->text = _info;
  // The null OK action is deliberate: _onOk is called below, not tied to a button.
  SetButtons(std::move(_onCancel), nullptr);
  // A missing action is logged, and the popup still opens.
  if (_onOk) _onOk();
  else Log::Error("FetchPopup: opened without an action to run");
  Open();
}

void FetchPopup::StartIdleAnim() {
  if (Animation* a = anim.get()) a->Play("IdlePopup");
}

void FetchPopup::ClosePopup() { Close(); }

void FetchPopup::PlaySound() { PlayButtonSound(); }

static const bool kFetchPopupRegistered = RegisterComponent<FetchPopup>("FetchPopup", [](FieldList<FetchPopup>& f) {
  AddMenuPopupFields(f);
  f.Add("title", &FetchPopup::title);
  f.Add("info", &FetchPopup::info);
  f.Method("PlaySound", &FetchPopup::PlaySound);
});

}  // namespace zorbly
