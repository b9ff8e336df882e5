// The about, credits and web pages on the shipped main scene: each button opens its configured
// link through the allow-list, with or without the button sound, and BACK returns to the page
// before (never to the win-a-prize page).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/io/EventLog.h"
#include "platform/io/LogCapture.h"
#include "platform/services/Device.h"
#include "popups/InfoPages.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

// Fixture that starts each test on the main page with an empty record of device actions. A test
// goes to a page with Go(), presses a button by name, then compares the recorded link, the page
// now shown and the rise in ButtonSounds().
class InfoPagesTest : public testing::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    // Switched on before Launch(), so the record is already empty and collecting when the scene
    // starts.
    DeviceActions().SetMemory(true);
    DeviceActions().Clear();
    Launch();
    ToMainPage();
  }
  void TearDown() override {
    // The record is reached through DeviceActions() and not held by the fixture, so it is emptied
    // and switched back here before the scene goes.
    DeviceActions().Clear();
    DeviceActions().SetMemory(false);
    MainSceneTest::TearDown();
  }
  // Counts how often the button clip has been started, looked up by the clip's name; a clip with
  // no entry yet counts as 0. Without an audio manager, source or clip the result is -1. Tests
  // subtract two readings, so a missing clip gives a difference of 0 and fails the rows that
  // expect a sound.
  int ButtonSounds() const {
    AudioSource* s = gm->audioManager ? gm->audioManager->buttonSound.get() : nullptr;
    if (!s || !s->clip) return -1;
    auto counts = AudioSystem::PlayCounts();
    auto it = counts.find(s->clip->name);
    return it == counts.end() ? 0 : it->second.started;
  }
  // Changes the page directly, without a button, so a test can reach it from anywhere. The
  // assertion leaves only this helper, not the test that called it.
  void Go(MenuPages page) {
    ui->ChangePage(page);
    Frames(2);
    ASSERT_EQ(Page(), page);
  }
};

TEST_F(InfoPagesTest, EveryButtonOpensItsConfiguredLinkThroughTheAllowList) {
  struct Case {
    MenuPages page;
    const char* button;
    const char* url;  // as in assets/config/links.json
    bool sound;
  } cases[] = {
      {MenuPages::AboutUsPage, "FacebookButton", "https://www.facebook.com/qelvogames", true},
      {MenuPages::AboutUsPage, "InstagramButton", "instagram://user?username=qelvogames", true},
      {MenuPages::AboutUsPage, "CheckOutButton", "market://dev?id=Qelvo+Games", true},
      {MenuPages::AboutUsPage, "NewsletterButton", "https://qelvo.games/newsletter", false},
      {MenuPages::AboutUsPage, "CheckGamesButton", "https://qelvo.games/games", false},
      {MenuPages::AboutUsPage, "FeedbackButton", "mailto:feedback@qelvo.games?subject=Zorbly%20feedback", false},
      {MenuPages::CreditPage, "FacebookButton", "fb://page/qelvogames", true},
      {MenuPages::CreditPage, "InstagramButton", "instagram://user?username=qelvogames", true},
      {MenuPages::CreditPage, "CheckOutButton", "market://dev?id=Qelvo+Games", true},
      {MenuPages::CreditModePage, "FacebookButton", "fb://page/qelvogames", true},
      {MenuPages::CreditModePage, "CheckOutButton", "market://dev?id=Qelvo+Games", true},
      {MenuPages::WebPage, "FacebookButton", "fb://page/qelvogames", false},
      {MenuPages::WebPage, "InstagramButton", "instagram://user?username=qelvogames", false},
      {MenuPages::WebPage, "CheckOutButton", "market://dev?id=Qelvo+Games", false},
  };
  for (const auto& c : cases) {
    // The same button names occur on several pages, so a failure needs the page as well as the
    // button.
    SCOPED_TRACE(std::string(ToString(c.page)) + " " + c.button);
    Go(c.page);
    // Cleared after the page change, so the single record expected below can only come from the
    // press.
    DeviceActions().Clear();
    const int sounds = ButtonSounds();
    Press(c.button);
    ASSERT_EQ(DeviceActions().Records().size(), 1u);
    const EventRecord& r = DeviceActions().Records()[0];
    EXPECT_EQ(r.name, "open url");
    EXPECT_EQ(std::get<std::string>(r.params.at(0).value), c.url);
    EXPECT_TRUE(std::get<bool>(r.params.at(1).value));  // allowed
    // One press adds exactly one start or none: FacebookButton adds 1 on the about page and 0 on
    // the web page.
    EXPECT_EQ(ButtonSounds() - sounds, c.sound ? 1 : 0);
    EXPECT_EQ(Page(), c.page);
  }
}

TEST_F(InfoPagesTest, BackReturnsToThePageBeforeButNeverToTheWinAPrizePage) {
  // Main page → about (its "i") → the web page (FOLLOW US) → back twice → main page.
  Press("AboutUsButton");
  ASSERT_EQ(Page(), MenuPages::AboutUsPage);
  Press("WebButton");
  ASSERT_EQ(Page(), MenuPages::WebPage);
  Press("BackButton");
  EXPECT_EQ(Page(), MenuPages::AboutUsPage);
  Press("BackButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);

  // From the win-a-prize page each of the four goes back to the main page instead.
  for (MenuPages page : {MenuPages::AboutUsPage, MenuPages::CreditPage, MenuPages::CreditModePage, MenuPages::WebPage}) {
    SCOPED_TRACE(ToString(page));
    // Two changes in a row make the win-a-prize page the one before. Without this step the page
    // before would already be the main page, and the check below would hold without testing the
    // exception.
    Go(MenuPages::WinAPrizePage);
    Go(page);
    const int sounds = ButtonSounds();
    Press("BackButton");
    EXPECT_EQ(Page(), MenuPages::MainPage);
    // The web page's BACK is silent, like its link buttons; the other three play the button sound
    // once.
    EXPECT_EQ(ButtonSounds() - sounds, page == MenuPages::WebPage ? 0 : 1);
  }
  // The back key is their BACK button too.
  Go(MenuPages::GameOverPage);
  // Coming from the game over page tells a true return apart from the fallback to the main page.
  Go(MenuPages::CreditPage);
  Input::PressBack();
  Frames(3);
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
}

TEST_F(InfoPagesTest, ABadLinksFileKeepsTheBuiltInLinks) {
  LogCapture log;
  struct Case {
    const char* config;
    const char* says;
  } cases[] = {
      {"config/no_such_links", "links config \"config/no_such_links\""},
      {"config/adverts", "has no object \"aboutUs\""},
  };
  for (const auto& c : cases) {
    // The link is noted before linksConfig changes. Awake() is then called directly to read the
    // bad config, first a missing file and then one without the expected object, and must leave
    // the link as it was.
    auto* about = scene->CreateGameObject("About")->AddComponent<AboutUsPage>();
    const std::string builtIn = about->facebookWebPage;
    about->linksConfig = c.config;
    about->Awake();
    EXPECT_EQ(about->facebookWebPage, builtIn) << c.config;
    EXPECT_TRUE(log.Contains(c.says)) << c.config;
  }
}

}  // namespace
}  // namespace zorbly
