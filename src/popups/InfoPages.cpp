/*
 * Backs the about, credits and web pages, whose buttons open links or go back. On Awake a page
 * passes its link fields to LoadLinkSection, which overwrites those that the links file supplies;
 * the button handlers later pass the fields to OpenLink. The credit pages and the web page share
 * one set of handlers, with sound_ deciding whether they click.
 */
#include "popups/InfoPages.h"

#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Device.h"

namespace zorbly {

// Both failing checks come before the first write, so a false result means that no field has
// changed. True means only that the section was found: single values may still have been missing
// or rejected.
bool LoadLinkSection(const std::string& config, const std::string& section,
                     const std::vector<std::pair<const char*, std::string*>>& fields) {
  // An empty name turns the file off on purpose, so this is the one false result that is not
  // logged.
  if (config.empty()) return false;
  std::string why;
  auto j = LoadJsonObject(config, &why);
  // LoadJsonObject leaves the reason in `why`, which forms the middle of the logged sentence.
  if (!j) {
    Log::Error("links config \"" + config + "\" " + why + "; keeping the built-in links");
    return false;
  }
  const Json* s = Member(*j, section);
  if (!s || !s->is_object()) {
    Log::Error("links config \"" + config + "\" has no object \"" + section + "\"; keeping the built-in links");
    return false;
  }
  for (auto [key, field] : fields) {
    const Json* v = Member(*s, key);
    // A missing key is normal and passes silently. A key that is present with a number or \"\" is
    // logged, and its field keeps its value; the remaining keys are still read.
    if (!v) continue;
    if (v->is_string() && !v->get_ref<const std::string&>().empty()) *field = v->get<std::string>();
    else Log::Error("links config \"" + config + "\": \"" + section + "." + key + "\" is not a text; keeping the built-in one");
  }
  return true;
}

namespace {
void OpenLink(const std::string& url, bool sound) {
  if (sound) PlayButtonSound();
  Device::OpenURL(url);  // refused and logged unless the allow-list knows its scheme
}
void Back(bool sound) {
  if (sound) PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}
}  // namespace

// ---- about ----

void AboutUsPage::Awake() {
  AbstractMenuPage::Awake();
  // The keys match the field names, and a value from the file replaces whatever the field holds at
  // this point.
  LoadLinkSection(linksConfig, "aboutUs",
                  {{"androidPage", &androidPage}, {"iosPage", &iosPage}, {"facebookPage", &facebookPage},
                   {"facebookWebPage", &facebookWebPage}, {"instagramPage", &instagramPage},
                   {"newsletterLink", &newsletterLink}, {"checkGamesLink", &checkGamesLink},
                   {"feedbackLink", &feedbackLink}});
}

void AboutUsPage::OnFacebookBtn() { OpenLink(facebookWebPage, true); }
void AboutUsPage::OnInstagramBtn() { OpenLink(instagramPage, true); }
void AboutUsPage::OnCheckOutButton() { OpenLink(androidPage, true); }
// This and the next two handlers pass false, so no button sound is played from here.
void AboutUsPage::OnNewsletterButton() { OpenLink(newsletterLink, false); }
void AboutUsPage::OnCheckGamesButton() { OpenLink(checkGamesLink, false); }
void AboutUsPage::OnFeedbackButton() { OpenLink(feedbackLink, false); }
void AboutUsPage::HomeButton() { Back(true); }

// ---- credits and the web page ----

void CreditPage::Awake() {
  AbstractMenuPage::Awake();
  // CreditModePage and WebPage inherit this, so all three read the \"credits\" section. The key
  // storePage fills the field called store.
  LoadLinkSection(linksConfig, "credits",
                  {{"facebookPage", &links_.facebook}, {"instagramPage", &links_.instagram}, {"storePage", &links_.store}});
}

void CreditPage::Show() { AbstractMenuPage::Show(); }

// The inherited link handlers all pass through here, so the sound_ that WebPage clears in its
// constructor silences them without overrides.
void CreditPage::Open(const std::string& url) { OpenLink(url, sound_); }
void CreditPage::OnFacebookBtn() { Open(links_.facebook); }
void CreditPage::OnInstagramBtn() { Open(links_.instagram); }
void CreditPage::OnCheckOutButton() { Open(links_.store); }
void CreditPage::HomeButton() { Back(sound_); }

// Goes to the last page, with the main page recorded as the current one before ChangePage runs. If
// the last page was WinAPrizePage, the target and lastPageIndex both become MainPage, so the user
// is not sent back there. For any other last page, lastPageIndex stays unchanged and that page is
// opened.
void WebPage::HomeButton() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  int target = ui->lastPageIndex;
  ui->currentPageIndex = static_cast<int>(MenuPages::MainPage);
  if (target == static_cast<int>(MenuPages::WinAPrizePage)) {
    target = static_cast<int>(MenuPages::MainPage);
    ui->lastPageIndex = target;
  }
  ui->ChangePage(static_cast<MenuPages>(target));
}

namespace {
// Registers what the three credit-type pages share. HomeButton is left to each caller because
// WebPage has its own. The links themselves are not registered, so they come from the built-in
// values or the links file.
template <class T>
void AddCreditFields(FieldList<T>& f) {
  AddMenuPageFields(f);
  f.Add("linksConfig", &CreditPage::linksConfig);
  f.Method("OnFacebookBtn", &CreditPage::OnFacebookBtn);
  f.Method("OnInstagramBtn", &CreditPage::OnInstagramBtn);
  f.Method("OnCheckOutButton", &CreditPage::OnCheckOutButton);
}
}  // namespace

static const bool kAboutUsPageRegistered = RegisterComponent<AboutUsPage>("AboutUsPage", [](FieldList<AboutUsPage>& f) {
  AddMenuPageFields(f);
  f.Add("androidPage", &AboutUsPage::androidPage);
  f.Add("iosPage", &AboutUsPage::iosPage);
  f.Add("facebookPage", &AboutUsPage::facebookPage);
  f.Add("instagramPage", &AboutUsPage::instagramPage);
  f.Add("newsletterLink", &AboutUsPage::newsletterLink);
  f.Add("checkGamesLink", &AboutUsPage::checkGamesLink);
  f.Add("feedbackLink", &AboutUsPage::feedbackLink);
  f.Add("facebookWebPage", &AboutUsPage::facebookWebPage);
  f.Add("linksConfig", &AboutUsPage::linksConfig);
  f.Method("OnFacebookBtn", &AboutUsPage::OnFacebookBtn);
  f.Method("OnInstagramBtn", &AboutUsPage::OnInstagramBtn);
  f.Method("OnCheckOutButton", &AboutUsPage::OnCheckOutButton);
  f.Method("OnNewsletterButton", &AboutUsPage::OnNewsletterButton);
  f.Method("OnCheckGamesButton", &AboutUsPage::OnCheckGamesButton);
  f.Method("OnFeedbackButton", &AboutUsPage::OnFeedbackButton);
  f.Method("HomeButton", &AboutUsPage::HomeButton);
});

static const bool kCreditPageRegistered = RegisterComponent<CreditPage>("CreditPage", [](FieldList<CreditPage>& f) {
  AddCreditFields(f);
  f.Method("HomeButton", &CreditPage::HomeButton);
});

static const bool kCreditModePageRegistered =
    RegisterComponent<CreditModePage>("CreditModePage", [](FieldList<CreditModePage>& f) {
      AddCreditFields(f);
      f.Method("HomeButton", &CreditPage::HomeButton);
    });

static const bool kWebPageRegistered = RegisterComponent<WebPage>("WebPage", [](FieldList<WebPage>& f) {
  AddCreditFields(f);
  // Names WebPage's own method; CreditPage's would go back through BackPage instead.
  f.Method("HomeButton", &WebPage::HomeButton);
});

}  // namespace zorbly
