/*
 * Opens and closes a popup and runs its callbacks. The OpenPopup overloads store the callbacks and
 * end in Open; closing plays a clip first, and a routine deactivates the background when the clip
 * is done. Open cancels that routine, so the background's active state is what isOpen reports,
 * closing clip included.
 */
#include "menus/MenuPopup.h"

#include "platform/anim/Animation.h"
#include "platform/io/Log.h"

namespace zorbly {

// Cancel comes first here, while the OpenPopup overloads take OK first. Both types are the same
// std::function, so a swapped call still compiles.
void MenuPopup::SetButtons(OnCancel _onCancel, OnOk _onOk) {
  onCancel = std::move(_onCancel);
  onOk = std::move(_onOk);
}
void MenuPopup::SetButtons(OnOk _onOk) { onOk = std::move(_onOk); }
void MenuPopup::ClearDelegates() {
  onOk = nullptr;
  onCancel = nullptr;
}

bool MenuPopup::isOpen() const { return background && background->activeSelf(); }

void MenuPopup::Open() {
  StopRoutine("CloseRoutine");  // reopened while closing: stay open
  if (background) background->SetActive(true);
  if (Animation* a = anim.get()) a->Play("OpenAnim");
}

void MenuPopup::Close() {
  Log::Info("Close popup");
  CloseNow();
}

void MenuPopup::CloseNow() {
  Animation* a = anim.get();
  if (!a) {
    // With no clip to wait for, the popup disappears at once.
    if (background) background->SetActive(false);
    return;
  }
  a->CrossFade("CloseAnim");
  StartRoutine("CloseRoutine", CloseRoutine());
}

Routine MenuPopup::CloseRoutine() {
  // Waits one frame before the first test, so the cross-fade just requested has a frame to begin.
  do {
    co_await EndOfFrame();
  } while (anim && anim->isPlaying());
  if (background) background->SetActive(false);
}

void MenuPopup::OnOkBtn() {
  Log::Info(onOk ? "OnOk callback set" : "OnOk callback is null");
  if (onOk) {
    // The callback decides whether the popup closes; it may replace the callbacks.
    OnOk cb = onOk;
    cb();
    Log::Info("OnOkBtnCalled");
    return;
  }
  Close();
}

void MenuPopup::OnCancelBtn() {
  if (onCancel) {
    // Called through a copy, because a callback that replaces onCancel would otherwise destroy the
    // function being run.
    OnCancel cb = onCancel;
    cb();
  }
  // Unlike OK, cancel closes the popup whether or not a callback is set.
  CloseNow();
}

void MenuPopup::OpenPopup() { Open(); }
void MenuPopup::OpenPopup(OnOk _onOk) {
  SetButtons(std::move(_onOk));
  Open();
}
// The third callback is ignored by this default; a popup that needs it has to override this
// overload.
void MenuPopup::OpenPopup(OnOk _onOk, OnCancel _onCancel, OnOk) {
  SetButtons(std::move(_onCancel), std::move(_onOk));
  Open();
}
void MenuPopup::OpenPopup(const std::string&, const std::string&, const std::string&, OnOk _onOk) {
  SetButtons(std::move(_onOk));
  Open();
}
void MenuPopup::OpenPopup(const std::string&, const std::string&, const std::string&, const std::string&, OnOk _onOk,
                          OnCancel _onCancel) {
  SetButtons(std::move(_onCancel), std::move(_onOk));
  Open();
}

static const bool kMenuPopupRegistered =
    RegisterComponent<MenuPopup>("MenuPopup", [](FieldList<MenuPopup>& f) { AddMenuPopupFields(f); });

}  // namespace zorbly
