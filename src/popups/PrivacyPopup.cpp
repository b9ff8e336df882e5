/*
 * Fills the privacy label once, in Awake, and handles the popup's two buttons. If the text
 * resource can't be used, the label gets a fixed message instead, so the player doesn't face a
 * blank notice.
 */
#include "popups/PrivacyPopup.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/services/Adverts.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void PrivacyPopup::Awake() {
  Text* t = privacyText.get();
  if (!t) return;
  std::optional<std::string> s = Resources::LoadText(privacyFile);
  // A missing resource and an empty one end the same way and differ only in the log. Ruling out
  // the empty text here is also what allows back() below.
  if (!s || s->empty()) {
    Log::Error("PrivacyPopup: privacy text \"" + privacyFile + "\" " + (s ? "is empty" : "not found"));
    t->text = kMissingText;
    return;
  }
  // One line break at the end of the file is not part of the notice.
  if (s->back() == '\n') s->pop_back();
  t->text = std::move(*s);
}

// The popup stays open behind the consent request.
void PrivacyPopup::OnEditButton() {
  PlayButtonSound();
  if (AdvertService* s = Adverts::Current()) s->ShowConsentPrompt();
  else Log::Error("PrivacyPopup: no advert service to ask for consent");
}

void PrivacyPopup::OnCloseButton() {
  PlayButtonSound();
  Close();
}

static const bool kPrivacyPopupRegistered = RegisterComponent<PrivacyPopup>("PrivacyPopup", [](FieldList<PrivacyPopup>& f) {
  AddMenuPopupFields(f);
  f.Add("privacyFile", &PrivacyPopup::privacyFile);
  f.Add("privacyText", &PrivacyPopup::privacyText);
  f.Method("OnEditButton", &PrivacyPopup::OnEditButton);
  f.Method("OnCloseButton", &PrivacyPopup::OnCloseButton);
});

}  // namespace zorbly
