/*
 * Offers ways to send an invitation through other apps. Awake may replace the two built-in links
 * from a configuration file, and each button handler then builds an app link and passes it to
 * OpenLink, which plays the click and asks the device to open it.
 */
#include "popups/InvitePopup.h"

#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Device.h"

namespace zorbly {

void InvitePopup::Awake() {
  // With no file named, the built-in links stay and nothing is logged.
  if (linksConfig.empty()) return;
  std::string why;
  auto j = LoadJsonObject(linksConfig, &why);
  if (!j) {
    Log::Error("InvitePopup: links config \"" + linksConfig + "\" " + why + "; keeping the built-in links");
    return;
  }
  // Both keys sit at the top level of the file, not in a section. Each is handled alone: if
  // inviteLink is an empty text it is logged and kept, and messengerLink is still read.
  for (auto [key, field] : {std::pair{"inviteLink", &inviteLink}, std::pair{"messengerLink", &messengerLink}}) {
    const Json* v = Member(*j, key);
    if (!v) continue;
    if (v->is_string() && !v->get_ref<const std::string&>().empty()) *field = v->get<std::string>();
    else Log::Error(std::string("InvitePopup: \"") + key + "\" in \"" + linksConfig + "\" is not a text; keeping the built-in one");
  }
}

void InvitePopup::OpenLink(const std::string& url) {
  PlayButtonSound();
  Device::OpenURL(url);  // refused and logged unless its scheme is allowed
}

// Opens messengerLink as it stands; the mail, SMS, WhatsApp and Viber handlers put inviteLink into
// a message instead.
void InvitePopup::OnFacebookButton() { OpenLink(messengerLink); }
// The address part is empty, so the recipient is left for the user to fill in.
void InvitePopup::OnEmailButton() { OpenLink("mailto:?subject=Zorbly&body=" + inviteLink); }
void InvitePopup::OnSMSBUtton() { OpenLink("sms:?body=" + inviteLink); }
void InvitePopup::OnWhatsAppButton() { OpenLink("whatsapp://send?text=" + inviteLink); }
void InvitePopup::OnViberButton() { OpenLink("viber://forward?text=" + inviteLink); }
// Telegram gets a fixed text, not the invitation.
void InvitePopup::OnTelegramButton() { OpenLink("tg://msg?text=test"); }

static const bool kInvitePopupRegistered = RegisterComponent<InvitePopup>("InvitePopup", [](FieldList<InvitePopup>& f) {
  AddMenuPopupFields(f);
  f.Add("inviteLink", &InvitePopup::inviteLink);
  f.Add("messengerLink", &InvitePopup::messengerLink);
  f.Add("linksConfig", &InvitePopup::linksConfig);
  f.Method("OnFacebookButton", &InvitePopup::OnFacebookButton);
  f.Method("OnEmailButton", &InvitePopup::OnEmailButton);
  // The registered name has the same unusual capitals as the method, and anything that refers to
  // it by name must match them.
  f.Method("OnSMSBUtton", &InvitePopup::OnSMSBUtton);
  f.Method("OnWhatsAppButton", &InvitePopup::OnWhatsAppButton);
  f.Method("OnViberButton", &InvitePopup::OnViberButton);
  f.Method("OnTelegramButton", &InvitePopup::OnTelegramButton);
});

}  // namespace zorbly
