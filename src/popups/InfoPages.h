#pragma once
// The pages about the game's maker: the about page (from the main page's "i"), the credits
// after the last standard level and after a mode's last level, and the web page. Each button
// opens one link through the device's link allow-list; the back buttons return to the page
// before. The links are configuration values: each page reads its own from `linksConfig`
// (assets/config/links.json) and keeps the built-in one for a value that is missing there.
#include <string>
#include <utility>
#include <vector>

#include "menus/AbstractMenuPage.h"

namespace zorbly {

// Reads the text members `section`.`key` of a links file into the given fields; a member that is
// not a non-empty text is reported and its field kept. False (reported) when the file or the
// section cannot be read.
bool LoadLinkSection(const std::string& config, const std::string& section,
                     const std::vector<std::pair<const char*, std::string*>>& fields);

class AboutUsPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  std::string androidPage = "market://dev?id=Qelvo+Games";
  std::string iosPage = "itms-apps://apps.apple.com/developer/qelvo-games/id1000000001";
  std::string facebookPage = "fb://page/qelvogames";
  std::string instagramPage = "instagram://user?username=qelvogames";
  std::string newsletterLink;
  std::string checkGamesLink;
  std::string feedbackLink;
  // The maker's Facebook page as a web link, for the Facebook button.
  std::string facebookWebPage = "https://www.facebook.com/qelvogames";
  std::string linksConfig = "config/links";  // "" keeps the values above

  void Awake() override;
  void OnFacebookBtn();
  void OnInstagramBtn();
  void OnCheckOutButton();
  void OnNewsletterButton();
  void OnCheckGamesButton();
  void OnFeedbackButton();
  void HomeButton();
};

// The credits. Its links are the maker's, the same on both credit pages and the web page
// ("credits" in the links file).
class CreditPage : public AbstractMenuPage {
 public:
  std::string linksConfig = "config/links";

  void Awake() override;
  void Show() override;
  void OnFacebookBtn();
  void OnInstagramBtn();
  void OnCheckOutButton();
  void HomeButton();

  struct Links {
    std::string facebook = "fb://page/qelvogames";
    std::string instagram = "instagram://user?username=qelvogames";
    std::string store = "market://dev?id=Qelvo+Games";
  };
  const Links& links() const { return links_; }

 protected:
  // With the button sound (the credit pages) or without (the web page).
  void Open(const std::string& url);
  bool sound_ = true;

 private:
  Links links_;
};

// The credits after the last level of a game mode.
class CreditModePage : public CreditPage {};

// The maker's pages without the button sound; its back button makes the framework's back
// step itself.
class WebPage : public CreditPage {
 public:
  WebPage() { sound_ = false; }
  void HomeButton();
};

}  // namespace zorbly
