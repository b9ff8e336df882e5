// The message popups on the shipped main scene, opened through the page manager and answered
// through the real pointer path: dots, texts, callbacks, the gift countdown and the invite links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../core/spine_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/LogCapture.h"
#include "platform/render/Display.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceClock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UI.h"
#include "popups/ConfirmationPopup.h"
#include "popups/FetchPopup.h"
#include "popups/InformationPopup.h"
#include "popups/InvitePopup.h"
#include "popups/NotificationPopup.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

// Fixture that loads the main scene on a clock driven by frames and waits for the main page. Tests
// open popups through the UIManager, let time pass with Frames(), look at the result with Open()
// and Reads(), and answer with Press(). Sixty frames make one second, which is what the frame
// counts in the tests rest on.
class MessagePopupsTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // Started before the scene loads, so everything in it sees the same fixed start time, and time
    // moves only as frames run.
    DeviceClock::Start(DeviceClock::kFixedEpoch, DeviceClock::Mode::Frames);
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadSceneAsset(*scene, "main", &errors)) << (errors.empty() ? "" : errors[0]);
    gm = GameManager::Instance();
    ui = UIManager::Instance();
    ASSERT_TRUE(gm && ui);
    // Stops as soon as the main page is up. The limit of 700 frames keeps a scene that never gets
    // there from hanging the test; the assertion below then reports it.
    for (int i = 0; i < 700 && ui->CurrentPageName() != "MainPage"; ++i) Frames(1);
    ASSERT_EQ(ui->CurrentPageName(), "MainPage");
  }
  void TearDown() override {
    // The scene goes first, while its clock is still the one it was started with.
    SpineTest::TearDown();
    DeviceClock::Reset();
  }
  bool Open(const std::string& name) const {
    for (const auto& n : ui->OpenPopupNames())
      if (n == name) return true;
    return false;
  }
  // The text the player reads at the end of `path`, or "<hidden>".
  std::string Reads(const std::string& path) const {
    // Compares the last characters, not whole path parts, and the first visible match wins.
    // "OkButton/Label" therefore also fits a path ending in "ConfirmOkButton/Label", so pass
    // enough of the path to tell apart what is on screen. The size check keeps the subtraction
    // from wrapping on shorter paths.
    for (const auto& [p, t] : ui->VisibleTexts())
      if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0) return t;
    return "<hidden>";
  }
  // Presses like a player does; false (with the reason) when the button cannot be pressed.
  ::testing::AssertionResult Press(const std::string& name) {
    std::string error;
    // A refused press returns at once and runs no frames, so it does not shift the timing of later
    // steps.
    if (!UI::PressButton(name, &error)) return ::testing::AssertionFailure() << error;
    Frames(2);
    return ::testing::AssertionSuccess();
  }
  // Null when the slot is empty or holds another type of popup.
  InformationPopup* Info() const { return dynamic_cast<InformationPopup*>(ui->informationPopup.get()); }
  ConfirmationPopup* Conf() const { return dynamic_cast<ConfirmationPopup*>(ui->confPopup.get()); }

  // Both are borrowed from the singletons in SetUp() and are not owned here.
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
};

TEST_F(MessagePopupsTest, DotsStepOncePerSecondAndLockTheButtons) {
  struct Case {
    const char* popup;
    const char* okLabel;  // path of the OK button's text
    const char* okButton;
    void (*open)(UIManager*);
    std::vector<std::string> reads;  // at 0.5, 1.5, 2.5, 3.5 and 4.5 s
  } cases[] = {
      {"InformationPopup", "OkButton/Label", "OkButton",
       [](UIManager* u) {
         u->OpenInformationPopup("Connecting", "Please wait", "OK", [] {});
         u->StartInformationPopupAnimation();
       },
       {"Loading.", "Loading..", "Loading...", "Loading.", "Loading.."}},
      {"ConfirmationPopup", "ConfirmOkButton/Label", "ConfirmOkButton",
       [](UIManager* u) {
         u->OpenConfirmationPopup("Sure?", "This takes a moment", "YES", "NO", [] {}, [] {});
         u->StartConfirmationPopupAnimation();
       },
       {"Wait.", "Wait..", "Wait...", "Wait.", "Wait.."}},
  };
  // The information popup comes first on purpose for Reads(): once the confirmation popup is
  // visible, "OkButton/Label" would fit its button as well.
  for (const auto& c : cases) {
    c.open(ui);
    // Half a second in, so each reading falls midway between two steps and a frame more or less
    // cannot change it. The dots step at whole seconds: 1.5 s reads two dots, 3.5 s is back to
    // one.
    Frames(30);
    std::vector<std::string> seen;
    for (int s = 0; s < 5; ++s) {
      seen.push_back(Reads(c.okLabel));
      Frames(60);
    }
    EXPECT_EQ(seen, c.reads) << c.popup;
    EXPECT_FALSE(Press(c.okButton)) << c.popup << ": the button takes presses during the dots";
    // Only the confirmation popup has a cancel button, and it must be locked too. The std::string
    // makes this a comparison of text and not of pointers.
    if (std::string(c.popup) == "ConfirmationPopup") {
      EXPECT_FALSE(Press("ConfirmCancelButton"));
    }
    EXPECT_TRUE(Open(c.popup));
  }
}

TEST_F(MessagePopupsTest, ChangeTextEndsTheDotsAndFreesTheButton) {
  int oks = 0;
  ui->OpenInformationPopup("Leaderboards", "Signing in", "OK", [&] { ++oks; });
  ui->StartInformationPopupAnimation();
  // 1.5 s, so the dots have already stepped once when the text changes.
  Frames(90);
  ui->ChangeInformationButtonText("RETRY", "No Internet");
  // Another 2.5 s, enough for dots that were still running to write over RETRY more than once.
  Frames(150);
  EXPECT_EQ(Reads("OkButton/Label"), "RETRY");
  EXPECT_EQ(Reads("InformationPopup/Background/Card/Info"), "No Internet");
  EXPECT_FALSE(Info()->waitAnimStarted);
  EXPECT_TRUE(Press("OkButton"));
  EXPECT_EQ(oks, 1);
  EXPECT_TRUE(Open("InformationPopup")) << "a popup with an OK callback leaves closing to it";
  // The callback above only counts, so the test has to close the popup itself.
  ui->CloseInformationPopup();
  Frames(20);
  EXPECT_FALSE(Open("InformationPopup"));
}

TEST_F(MessagePopupsTest, InformationPopupWithoutCallbackClosesOnOk) {
  ui->OpenInformationPopup("No Internet", "Connect to the internet to access leaderboards", "OK", nullptr);
  Frames(15);
  EXPECT_EQ(Reads("InformationPopup/Background/Card/Title"), "No Internet");
  // Comparing the whole list also shows that no second popup came up with it.
  EXPECT_EQ(ui->OpenPopupNames(), std::vector<std::string>{"InformationPopup"});
  EXPECT_TRUE(Press("OkButton"));
  Frames(15);  // the close clip
  EXPECT_TRUE(ui->OpenPopupNames().empty());
  EXPECT_EQ(Reads("Title"), "ZORBLY") << "the main page's title again, not the popup's";
}

// Dots left over from an earlier opening must neither write over the new labels nor keep the
// buttons locked, whether the popup was closed in between or simply opened again.
TEST_F(MessagePopupsTest, ReopeningAfterAWaitShowsTheNewTextsAndFreeButtons) {
  struct Case {
    const char* what;
    bool confirmation;
    bool closeFirst;
  } cases[] = {
      {"confirmation, closed during its dots", true, true},
      {"confirmation, opened again during its dots", true, false},
      {"information, opened again during its dots", false, false},
  };
  for (const auto& c : cases) {
    int cancels = 0;
    if (c.confirmation) {
      ui->OpenConfirmationPopup("Buy?", "100 coins", "BUY", "NO", [] {}, [&] { ++cancels; });
      ui->StartConfirmationPopupAnimation();
    } else {
      ui->OpenInformationPopup("Leaderboards", "Signing in", "OK", [] {});
      ui->StartInformationPopupAnimation();
    }
    Frames(100);
    // Only a confirmation row sets closeFirst, so the confirmation popup is the one to close.
    if (c.closeFirst) {
      ui->CloseConfirmationPopup();
      Frames(20);
      EXPECT_FALSE(Open("ConfirmationPopup")) << c.what;
    }
    if (c.confirmation) ui->OpenConfirmationPopup("Skip?", "50 coins", "SKIP", "LATER", [] {}, [&] { ++cancels; });
    else ui->OpenInformationPopup("No Internet", "Connect to the internet to access leaderboards", "OK", nullptr);
    // 2.5 s, long enough for leftover dots to replace the new label before it is read.
    Frames(150);
    if (c.confirmation) {
      EXPECT_EQ(Reads("ConfirmOkButton/Label"), "SKIP") << c.what;
      EXPECT_EQ(Reads("ConfirmCancelButton/Label"), "LATER") << c.what;
      EXPECT_TRUE(Press("ConfirmCancelButton")) << c.what;
      EXPECT_EQ(cancels, 1) << c.what;
    } else {
      EXPECT_EQ(Reads("OkButton/Label"), "OK") << c.what;
      EXPECT_TRUE(Press("OkButton")) << c.what;
    }
    Frames(15);
    // The cancel callback only counts, yet the popup must be gone: cancel closes it without help,
    // unlike the information popup's OK with a callback.
    EXPECT_TRUE(ui->OpenPopupNames().empty()) << c.what;
  }
}

TEST_F(MessagePopupsTest, FetchPopupRunsItsActionAsItOpens) {
  int runs = 0;
  // Starts as true, so only the action itself, run while the popup is not yet open, can make it
  // false.
  bool openDuringAction = true;
  ui->OpenFetchPopup("Restoring", "Looking for your purchases", "", "", [&] {
    ++runs;
    openDuringAction = Open("FetchPopup");
  }, [] {});
  // Checked before any frame runs, so the action has to be called inside OpenFetchPopup() and not
  // on a later update.
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(openDuringAction) << "the action starts before the popup opens";
  Frames(15);
  EXPECT_EQ(Reads("FetchPopup/Background/Card/Info"), "Looking for your purchases");
  ui->StartFetchPopupAnim();
  EXPECT_TRUE(ui->fetchPopup->anim->IsPlaying("IdlePopup"));
  ui->CloseFetchPopup();
  Frames(15);
  EXPECT_FALSE(Open("FetchPopup"));

  // The capture starts only now, so the message has to come from the opening without an action.
  LogCapture log;
  ui->OpenFetchPopup("t", "i", "", "", nullptr, nullptr);
  EXPECT_TRUE(log.Contains("FetchPopup: opened without an action to run"));
}

TEST_F(MessagePopupsTest, CountdownShowsHoursMinutesSecondsUntilTheSecondsTurnNegative) {
  struct Case {
    double secondsLeft;
    bool shown;
    const char* reads;
  } cases[] = {
      {3661.5, true, "01:01:01"}, {59.99, true, "00:00:59"}, {0.4, true, "00:00:00"},
      {-0.4, true, "00:00:00"},   {-1.2, false, ""},         {-59.5, false, ""},
      {-60.5, false, ""},          // the seconds part is 0 again a minute on: still not shown
      {90061, true, "01:01:01"},   // a day and more: the hours part, as the format shows it
  };
  for (const auto& c : cases) {
    // Parts are cut toward zero, not rounded. 3661.5 s is 1 h, 1 min and 1.5 s and reads 01:01:01;
    // -0.4 s still has a seconds part of 0 and is shown, while -1.2 s has -1 and is not. 90061 s
    // is one day plus 3661 s, and the day is dropped.
    TimeLeft t{static_cast<int64_t>(c.secondsLeft * DateTime::kTicksPerSecond)};
    EXPECT_EQ(CountdownShows(t), c.shown) << c.secondsLeft;
    if (c.shown) {
      EXPECT_EQ(FormatCountdown(t.Hours(), t.Minutes(), t.Seconds()), c.reads) << c.secondsLeft;
    }
  }

  // The gift is ready in 2.5 s: the popup opens 1.5 s after the request, counts down to
  // 00:00:00 and then stays there.
  gm->userData->SetOpenGiftTimer(DateTime::FromUnixSeconds(DeviceClock::Now() + 2.5, DateTimeKind::Local));
  ui->OpenNotificationPopup();
  // 85 frames are about 1.42 s, just short of the 1.5 s delay; the next 10 bring it to about 1.58
  // s, just past it.
  Frames(85);
  EXPECT_FALSE(Open("NotificationPopup"));
  Frames(10);
  EXPECT_TRUE(Open("NotificationPopup"));
  EXPECT_EQ(Reads("TimeLeft"), "00:00:00") << "about 0.9 s left";
  std::vector<std::string> later;
  // The readings fall at about -0.1, -1.1, -2.1 and -3.1 s left. From the second on the countdown
  // no longer shows the time, so the label has to keep its last text.
  for (int i = 0; i < 4; ++i) {
    Frames(60);
    later.push_back(Reads("TimeLeft"));
  }
  EXPECT_EQ(later, std::vector<std::string>(4, "00:00:00"));

  gm->userData->SetOpenGiftTimer(DateTime::FromUnixSeconds(DeviceClock::Now() + 2 * 3600 + 5 * 60 + 9.5, DateTimeKind::Local));
  // One frame is enough because the open popup follows the new timer at once. The extra half
  // second in the timer keeps that frame from turning 09 into 08.
  Frames(1);
  EXPECT_EQ(Reads("TimeLeft"), "02:05:09");
}

TEST_F(MessagePopupsTest, NotificationAnswersAreKeptAndYesClosesByItself) {
  ui->OpenNotificationPopup();
  // 100 frames are about 1.67 s, past the 1.5 s before this popup opens.
  Frames(100);
  ASSERT_TRUE(Open("NotificationPopup"));
  EXPECT_TRUE(Press("YesButton"));
  // Yes is stored as 2 and no, further down, as 1.
  EXPECT_EQ(Prefs().GetInt("NotificationPopupStatus"), 2);
  EXPECT_FALSE(Press("NoButton")) << "both buttons are locked after yes";
  // With the 2 frames inside Press() this is 2.2 s after yes, so the popup is still open. The 30
  // frames after that bring it to 2.7 s, past the closing at 2.5 s. The refused press on NoButton
  // adds no frames.
  Frames(130);
  EXPECT_TRUE(Open("NotificationPopup"));
  Frames(30);
  EXPECT_FALSE(Open("NotificationPopup")) << "closed 2.5 s after yes";

  ui->OpenNotificationPopup();
  Frames(100);
  EXPECT_TRUE(Press("NoButton")) << "the buttons are free again on the next opening";
  EXPECT_EQ(Prefs().GetInt("NotificationPopupStatus"), 1);
  // No has no such wait: the popup is gone within a quarter of a second.
  Frames(15);
  EXPECT_FALSE(Open("NotificationPopup"));
}

TEST_F(MessagePopupsTest, InviteButtonsOpenTheirLinksThroughTheAllowList) {
  DeviceActions().SetMemory(true);
  DeviceActions().Clear();
  auto* invite = dynamic_cast<InvitePopup*>(ui->invitePopup.get());
  ASSERT_TRUE(invite);
  // The shipped links come from assets/config/links.json.
  const std::string body = invite->inviteLink;
  // rfind from position 0 tests for a prefix. The text is already percent-encoded, which is why
  // the rows below append it to their links unchanged.
  EXPECT_EQ(body.rfind("Check%20out%20this%20game%20https://", 0), 0u) << body;
  ui->OpenInvitePopup();
  Frames(15);
  // Email, SMS, WhatsApp and Viber wrap the shared invite text in their own scheme. Messenger has
  // a link of its own, and Telegram's is a fixed text that does not use the invite link.
  struct Case {
    const char* button;
    std::string url;
  } cases[] = {
      {"MessengerButton", invite->messengerLink},
      {"EmailButton", "mailto:?subject=Zorbly&body=" + body},
      {"SMSButton", "sms:?body=" + body},
      {"WhatsAppButton", "whatsapp://send?text=" + body},
      {"ViberButton", "viber://forward?text=" + body},
      {"TelegramButton", "tg://msg?text=test"},
  };
  for (const auto& c : cases) {
    // Emptied for each button, so exactly one record per press can be required. The popup has to
    // stay open between presses, or the next button could not be pressed.
    DeviceActions().Clear();
    ASSERT_TRUE(Press(c.button)) << c.button;
    ASSERT_EQ(DeviceActions().Records().size(), 1u) << c.button;
    const EventRecord& r = DeviceActions().Records()[0];
    EXPECT_EQ(r.name, "open url");
    EXPECT_EQ(std::get<std::string>(r.params.at(0).value), c.url) << c.button;
    EXPECT_TRUE(std::get<bool>(r.params.at(1).value)) << c.button;
  }

  // A link from elsewhere is refused, said in the log, and recorded as refused.
  invite->messengerLink = "http://example.com/free-coins";
  LogCapture log;
  DeviceActions().Clear();
  // The press itself succeeds, as only the link is refused. The link was changed while the popup
  // was open, so the button has to read it when pressed.
  EXPECT_TRUE(Press("MessengerButton"));
  EXPECT_TRUE(log.Contains("Device: link refused (scheme not allowed): http://example.com/free-coins"));
  ASSERT_EQ(DeviceActions().Records().size(), 1u);
  EXPECT_FALSE(std::get<bool>(DeviceActions().Records()[0].params.at(1).value));
  EXPECT_TRUE(Press("CloseInviteButton"));
  Frames(15);
  EXPECT_FALSE(Open("InvitePopup"));
  DeviceActions().SetMemory(false);
}

TEST_F(MessagePopupsTest, AMissingLinksConfigKeepsTheBuiltInLinks) {
  auto* p = scene->CreateGameObject("Invite")->AddComponent<InvitePopup>();
  // A default-made popup that never runs Awake() supplies the built-in values to compare with.
  const InvitePopup builtIn;
  // Put back to the default first, so the check starts from a known link whatever adding the
  // component did.
  p->inviteLink = builtIn.inviteLink;
  p->linksConfig = "config/no_such_links";
  LogCapture log;
  p->Awake();
  EXPECT_EQ(p->inviteLink, builtIn.inviteLink);
  EXPECT_TRUE(log.Contains("InvitePopup: links config \"config/no_such_links\" not found")) << log.errors.size();
}

// Drawn: each popup's white card covers the middle of the screen and its backdrop dims the
// page around it. ZORBLY_TEST_SHOTS=DIR keeps the pictures.
class DrawnPopupsTest : public MessagePopupsTest {
 protected:
  // The size matters: the points measured in the test are pixels of a 750 by 1334 screen. The
  // display is opened before the scene loads and attached to the engine once the main page is up.
  void SetUp() override {
    ASSERT_TRUE(Display::OpenHeadless(750, 1334));
    MessagePopupsTest::SetUp();
    Display::AttachToEngine();
  }
  void TearDown() override {
    // The scene is taken down before the display it was drawn on is closed.
    MessagePopupsTest::TearDown();
    Display::Close();
  }
  // Mean brightness (0-255) of a square of the last frame around (x, y), y down from the top.
  double Brightness(int x, int y) const {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // A failed read gives -1, which the first check of the starting brightness turns into a
    // failure.
    if (!Display::ReadPixels(px, w, h)) return -1;
    double sum = 0;
    int n = 0;
    // Averages 9 by 9 pixels, so a single odd pixel hardly counts. The point must lie at least 4
    // pixels inside the screen, as the edges are not checked.
    for (int yy = y - 4; yy <= y + 4; ++yy)
      for (int xx = x - 4; xx <= x + 4; ++xx) {
        // Rows are stored from the top with 4 bytes a pixel, and the fourth is left out of the
        // mean. On a screen 750 wide, (375, 560) starts at byte (560 * 750 + 375) * 4 = 1681500.
        const uint8_t* p = &px[(static_cast<size_t>(yy) * w + xx) * 4];
        sum += (p[0] + p[1] + p[2]) / 3.0;
        ++n;
      }
    return sum / n;
  }
};

TEST_F(DrawnPopupsTest, EachPopupIsACardOverADimmedPage) {
  // Null when the variable is not set, and then no pictures are saved.
  const char* shots = std::getenv("ZORBLY_TEST_SHOTS");
  // Gives the notification card a running countdown of a little over four hours.
  gm->userData->SetOpenGiftTimer(DateTime::FromUnixSeconds(DeviceClock::Now() + 4 * 3600 + 12 * 60 + 30.5, DateTimeKind::Local));
  Frames(1);
  // The LEVELS button, below every card.
  const int kPageX = 90, kPageY = 1075;
  const double pageBefore = Brightness(kPageX, kPageY);
  // A page that was dark to begin with would make the dimming check say little. From 180, for
  // example, the page must drop below 90 behind a popup.
  ASSERT_GT(pageBefore, 100);
  struct Case {
    const char* name;
    void (*open)(UIManager*);
    int cardY;  // a point of the card with no text or button on it, y down from the top
  } cases[] = {
      {"InformationPopup",
       [](UIManager* u) { u->OpenInformationPopup("No Internet", "Connect to the internet to access leaderboards", "OK", nullptr); }, 560},
      {"ConfirmationPopup",
       [](UIManager* u) { u->OpenConfirmationPopup("Skip level?", "Skip this level for 100 coins?", "SKIP", "CANCEL", [] {}, [] {}); }, 560},
      {"FetchPopup",
       [](UIManager* u) {
         u->OpenFetchPopup("Please wait", "Looking for your purchases", "", "", [] {}, [] {});
         u->StartFetchPopupAnim();
       }, 580},
      {"NotificationPopup", [](UIManager* u) { u->OpenNotificationPopup(); }, 520},
      {"InvitePopup", [](UIManager* u) { u->OpenInvitePopup(); }, 420},
  };
  for (const auto& c : cases) {
    c.open(ui);
    Frames(120);  // the notification popup opens 1.5 s after the request
    // Also shows that the popup of the row before has gone, so its backdrop cannot add to the
    // dimming measured here.
    ASSERT_EQ(ui->OpenPopupNames(), std::vector<std::string>{c.name});
    EXPECT_GT(Brightness(375, c.cardY), 240) << c.name << ": no white card in the middle";
    EXPECT_LT(Brightness(kPageX, kPageY), pageBefore * 0.5) << c.name << ": the page around the card is not dimmed";
    if (shots) Display::SaveScreenshot(std::string(shots) + "/popup_" + c.name + ".png");
    // Closed through the shared list, so one call serves every type of popup, and the frames after
    // it let the close finish before the next row opens.
    ui->OpenPopups()[0]->Close();
    Frames(20);
  }
  EXPECT_NEAR(Brightness(kPageX, kPageY), pageBefore, 8) << "the dim goes with the popup";
}

}  // namespace
}  // namespace zorbly
