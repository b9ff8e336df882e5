#pragma once
// Buttons that hand an invitation to messaging apps. Each link goes through the device's link
// allow-list. The Messenger share link and the invitation text come from `linksConfig`
// (assets/config/links.json) when it names them.
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class InvitePopup : public MenuPopup {
 public:
  // Already percent-encoded: appended to the links unchanged.
  std::string inviteLink = "Check%20out%20this%20game%20https://zorbly.app/get";
  std::string messengerLink = "fb-messenger://share?link=https%3A%2F%2Fzorbly.app%2Fget";
  std::string linksConfig = "config/links";  // "" keeps the values above

  void Awake() override;
  void OnFacebookButton();
  void OnEmailButton();
  void OnSMSBUtton();
  void OnWhatsAppButton();
  void OnViberButton();
  void OnTelegramButton();

 private:
  void OpenLink(const std::string& url);
};

}  // namespace zorbly
