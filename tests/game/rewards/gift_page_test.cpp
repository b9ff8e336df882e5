// The free gift: the waiting-time schedule, and the gift page on the shipped main scene opened
// from the main page's gift button, on a tamper-resistant clock that the device clock does not
// move.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/TrustedClock.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"
#include "rewards/GiftPage.h"

namespace zorbly {
namespace {

TEST(GiftScheduleTest, WaitsFollowTheListAndStayOnItsLastEntry) {
  const std::vector<int> times{5, 30, 60};
  struct Case {
    const char* what;
    int lastWait;
    bool firstOpened;
    int logins;
    int minutes;
    std::optional<int> store;
  } cases[] = {
      {"the very first gift", 0, false, 1, 5, 5},
      {"the first gift even with a wait stored", 60, false, 1, 5, 5},
      {"after the first wait", 5, true, 3, 30, 30},
      {"after the second", 30, true, 3, 60, 60},
      {"stays on the last", 60, true, 9, 60, 60},
      {"a stored wait the list no longer has", 45, true, 2, 30, 30},
      {"the tenth launch waits the long time", 5, true, 10, 120, std::nullopt},
      {"and so does a later one, first gift or not", 0, false, 25, 120, std::nullopt},
  };
  for (const auto& c : cases) {
    GiftWait w = NextGiftWait(times, c.lastWait, c.firstOpened, c.logins, 10, 120);
    EXPECT_EQ(w.minutes, c.minutes) << c.what;
    EXPECT_EQ(w.store, c.store) << c.what;
  }
  // Without a list the page still sets a next time, and keeps the stored wait.
  GiftWait none = NextGiftWait({}, 5, true, 2, 10, 120);
  EXPECT_EQ(none.minutes, 120);
  EXPECT_FALSE(none.store);
}

class GiftPageTest : public testing::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    Time::frameCount = 0;
    DeviceClock::Start(DeviceClock::kFixedEpoch, DeviceClock::Mode::Frames);
    TrustedClock::Start("");
  }
  void TearDown() override {
    MainSceneTest::TearDown();
    TrustedClock::Reset();
    DeviceClock::Reset();
  }
  UserData& User() { return *gm->userData; }
  GiftPage* Gift() { return dynamic_cast<GiftPage*>(ui->menuPages[static_cast<int>(MenuPages::GiftPage)].get()); }
  bool GiftButtonPressable() {
    auto* b = Obj("MainPage/Content/GiftButton")->GetComponent<Button>();
    return b && b->interactable && Shown("MainPage/Content/GiftButton");
  }
  // From the main page: the gift button, the open button, the clip and the particles.
  void OpenFromMainPage() {
    ASSERT_TRUE(GiftButtonPressable());
    Press("GiftButton");
    ASSERT_EQ(Page(), MenuPages::GiftPage);
    Press("OpenGiftButton");
    for (int i = 0; i < 240 && !Gift()->giftOpened; ++i) Frames(1);
    ASSERT_TRUE(Gift()->giftOpened);
  }
  double SecondsLeft() { return NextGiftSeconds(User()) - TrustedClock::Now(); }
};

TEST_F(GiftPageTest, ANewProfileOpensItsGiftAtOnceAndWaitsOnTheTamperResistantClock) {
  Launch();
  ToMainPage();
  EXPECT_EQ(TextAt("MainPage/Content/GiftButton/Caption/Label"), "FREE GIFT");
  const int coins = gm->totalCoins;
  OpenFromMainPage();
  EXPECT_EQ(gm->totalCoins, coins + gm->FirstGiftCoins);
  EXPECT_EQ(TextAt("GiftPage/Content/SecondPage/EarnedLabel/Value"), std::to_string(gm->FirstGiftCoins));
  EXPECT_TRUE(User().firstGiftOpened);
  EXPECT_EQ(User().lastTimeFreeGift, 5);
  EXPECT_NEAR(SecondsLeft(), 5 * 60, 0.1);
  EXPECT_FALSE(Shown("GiftPage/Content/OpenGiftButton"));
  Frames(30);
  EXPECT_EQ(TextAt("GiftPage/Content/NextGiftPanel/Time"), "00:04:59");

  // The device clock a day ahead, then two days back: the gift comes no closer, goes no
  // further; only the frame's own time passes.
  const double left = SecondsLeft();
  DeviceClock::Advance(86400);
  Frames(1);
  EXPECT_NEAR(SecondsLeft(), left - 1 / 60.0, 1e-3);
  EXPECT_FALSE(FreeGiftReady(User()));
  DeviceClock::Advance(-2 * 86400);
  Frames(1);
  EXPECT_NEAR(SecondsLeft(), left - 2 / 60.0, 1e-3);
  EXPECT_EQ(TextAt("GiftPage/Content/NextGiftPanel/Time"), "00:04:59");

  // On the main page the button counts down and cannot be pressed.
  Press("BackButton");
  ASSERT_EQ(Page(), MenuPages::MainPage);
  EXPECT_FALSE(GiftButtonPressable());
  EXPECT_EQ(TextAt("MainPage/Content/GiftButton/Caption/Label").substr(0, 5), "00:04");

  // Five minutes really pass: the next gift, a later gift's coins, the next wait in the list.
  TrustedClock::Elapse(5 * 60);
  Frames(1);
  EXPECT_TRUE(GiftButtonPressable());
  const int before = gm->totalCoins;
  OpenFromMainPage();
  EXPECT_EQ(gm->totalCoins, before + gm->GiftCoins);
  EXPECT_EQ(User().lastTimeFreeGift, 30);
  EXPECT_NEAR(SecondsLeft(), 30 * 60, 0.1);

  // What the profile keeps: the next relaunch still waits.
  Launch();
  ToMainPage();
  EXPECT_GT(SecondsLeft(), 29 * 60);
  EXPECT_FALSE(GiftButtonPressable());
}

TEST_F(GiftPageTest, ThePageShownAgainBeforeTheNextGiftCannotOpenItTwice) {
  Launch();
  ToMainPage();
  OpenFromMainPage();
  const int coins = gm->totalCoins;
  Press("CharactersButton");  // to the characters page and back, as a player could
  ui->ChangePage(MenuPages::GiftPage);
  Frames(2);
  ASSERT_EQ(Page(), MenuPages::GiftPage);
  EXPECT_FALSE(Shown("GiftPage/Content/OpenGiftButton"));
  EXPECT_TRUE(Shown("GiftPage/Content/NextGiftPanel"));
  Gift()->OpenGiftButton();
  Frames(120);
  EXPECT_EQ(gm->totalCoins, coins);

  // Its time comes while the page is up: the closed gift can be opened.
  TrustedClock::Elapse(5 * 60);
  Frames(1);
  EXPECT_TRUE(Shown("GiftPage/Content/OpenGiftButton"));
  EXPECT_FALSE(Shown("GiftPage/Content/NextGiftPanel"));
}

TEST_F(GiftPageTest, TheCountdownIsNeverWrittenPastZeroAndSeasonedPlayersWaitTheLongTime) {
  Launch();
  User().SetTotalLogin(12);
  ToMainPage();
  OpenFromMainPage();
  EXPECT_NEAR(SecondsLeft(), 120 * 60, 0.1);
  EXPECT_EQ(User().lastTimeFreeGift, 0);  // no longer changes
  Frames(1);
  EXPECT_EQ(TextAt("GiftPage/Content/NextGiftPanel/Time"), "01:59:59");

  // Past the next gift time the countdown keeps its last reading.
  User().SetOpenGiftTimer(DateTime::FromUnixSeconds(TrustedClock::Now() + 2.5, DateTimeKind::Local));
  Frames(1);
  EXPECT_EQ(TextAt("GiftPage/Content/NextGiftPanel/Time"), "00:00:02");
  TrustedClock::Elapse(5);
  Frames(1);
  EXPECT_EQ(TextAt("GiftPage/Content/NextGiftPanel/Time"), "00:00:02");
}

}  // namespace
}  // namespace zorbly
