// The offer labels of the shipped game-over and win pages: a table of every kind's
// availability cases on the runs lost or won and the profile, the free-coins and skip-level
// counters, the rating's return rule, and what a press does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main_scene_test_support.h"
#include "core/GameManager.h"
#include "core/LevelInfo.h"
#include "menus/GameOverPage.h"
#include "menus/UIManager.h"
#include "menus/labels/OfferLabels.h"
#include "platform/io/EventLog.h"
#include "platform/services/Automation.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/TrustedClock.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "rewards/GiftPage.h"

namespace zorbly {
namespace {

// Fills in just the name and the two flags; the rest keeps its defaults. A numbered level has both
// flags false, a mode's level has isMode set.
LevelInfoPtr Level(const std::string& name, bool endless, bool mode) {
  auto l = std::make_shared<LevelInfo>();
  l->level = name;
  l->isendless = endless;
  l->isMode = mode;
  return l;
}

// SetUp launches the game and waits for the main page, so a test starts with live labels. Tests
// then set the run counters on gm and the profile on user by hand, and often question a label
// directly without opening its page.
class OfferLabelsTest : public testing::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    Analytics().Clear();
    Launch();
    ToMainPage();
    user = gm->userData.get();
    ASSERT_TRUE(user);
  }
  template <class T>
  T* Label(const std::string& page, const std::string& kind) const {
    GameObject* g = Obj(page + "/Content/Offers/" + kind);
    return g ? g->GetComponent<T>() : nullptr;
  }
  GameOverLabel* Any(const std::string& page, const std::string& kind) const {
    return Label<GameOverLabel>(page, kind);
  }
  // The gift `minutes` ahead on the tamper-resistant clock (negative: already due).
  void GiftIn(double minutes) {
    // Minutes become seconds on top of the trusted clock's present time: -1 lies 60 seconds in the
    // past and counts as due, and 2.5 / 60 is 2.5 seconds ahead.
    user->SetOpenGiftTimer(DateTime::FromUnixSeconds(TrustedClock::Now() + minutes * 60, DateTimeKind::Local));
  }
  UserData* user = nullptr;
};

TEST_F(OfferLabelsTest, EveryKindIsAvailableOnlyInItsCases) {
  using Setup = std::function<void(GameManager&, UserData&)>;
  struct Case {
    const char* kind;
    const char* name;
    Setup setup;
    bool available;
  };
  const LevelInfoPtr mainCourse = gm->MainEndlessLevel;
  const LevelInfoPtr numbered = Level("Level05", false, false);
  const LevelInfoPtr modeLevel = Level("TimedLevel02", false, true);
  auto lost = [](int n) { return [n](GameManager& g, UserData&) { g.PlaysLost = n; }; };
  auto won = [](int n) { return [n](GameManager& g, UserData&) { g.PlaysWon = n; }; };
  // Runs a, then b, so where both set the same field b wins. Cases with three or more conditions
  // nest it.
  auto both = [](Setup a, Setup b) { return [a, b](GameManager& g, UserData& u) { a(g, u); b(g, u); }; };
  auto on = [](LevelInfoPtr l) { return [l](GameManager& g, UserData&) { g.currentLevel = l; }; };
  auto coins = [](int n) { return [n](GameManager& g, UserData&) { g.totalCoins = n; }; };
  auto best = [](int n) { return [n](GameManager& g, UserData&) { g.bestScore = n; }; };
  auto logins = [](int n) { return [n](GameManager&, UserData& u) { u.totalLogin = n; }; };
  auto games = [](int n) { return [n](GameManager&, UserData& u) { u.totalGamesPlayed = n; }; };
  // GiftIn runs when the case is set up, not when the table is built, so the minutes count from
  // the case itself.
  auto gift = [this](double minutes) { return [this, minutes](GameManager&, UserData&) { GiftIn(minutes); }; };
  auto finished = [](int n) {
    return [n](GameManager&, UserData& u) {
      u.levelFinished.clear();
      for (int i = 1; i <= n; ++i) u.levelFinished.push_back(i);
    };
  };

  // Many cases pair the two sides of a limit, so that a wrong answer points at one rule. The
  // offers on the win page go by PlaysWon: 14 lost and 13 won keeps the try-modes win offer
  // closed, though the lost count alone would fit.
  const Case cases[] = {
      {"GOFreeGiftLabel", "gift due", gift(-1), true},
      {"GOFreeGiftLabel", "gift a minute away", gift(1), false},
      {"GOGiftTimerLabel", "3rd lost run, gift waiting", both(lost(3), gift(30)), true},
      {"GOGiftTimerLabel", "6th lost run, gift waiting", both(lost(6), gift(30)), true},
      {"GOGiftTimerLabel", "4th lost run", both(lost(4), gift(30)), false},
      {"GOGiftTimerLabel", "3rd lost run, gift due", both(lost(3), gift(-1)), false},
      {"GOWinAPrizeLabel", "the price held", coins(120), true},
      {"GOWinAPrizeLabel", "one coin short", coins(119), false},
      {"GOWinAPrizeLabel", "every character owned",
       both(coins(500),
            [](GameManager& g, UserData& u) {
              // Adds the index of every skin, so nothing is left to win even though 500 coins
              // cover the price. The loop puts the owned characters back before the next case.
              for (int i = 0; i < static_cast<int>(g.playerManager->playerSkins.size()); ++i) u.characters.push_back(i);
            }),
       false},
      {"GOTryModesLabel", "14th lost run on the main course", both(lost(14), on(mainCourse)), true},
      {"GOTryModesLabel", "28th lost run on a level", both(lost(28), on(numbered)), true},
      {"GOTryModesLabel", "13th lost run", both(lost(13), on(mainCourse)), false},
      {"GOTryModesLabel", "a mode's run", both(lost(14), on(modeLevel)), false},
      {"GOTryModesLabel", "mode label switched off",
       both(both(lost(14), on(mainCourse)), [](GameManager&, UserData& u) { u.displayModeLabel = false; }), false},
      {"GOTryModesWinLabel", "14th won level", both(won(14), on(numbered)), true},
      {"GOTryModesWinLabel", "14 lost, 13 won", both(both(won(13), lost(14)), on(numbered)), false},
      {"GOTryLevelsLabel", "11th lost run on the main course", both(lost(11), on(mainCourse)), true},
      {"GOTryLevelsLabel", "11th lost run in a mode", both(lost(11), on(modeLevel)), true},
      {"GOTryLevelsLabel", "a numbered level", both(lost(11), on(numbered)), false},
      {"GOTryLevelsLabel", "12th lost run", both(lost(12), on(mainCourse)), false},
      {"GOTryLevelsLabel", "9 levels finished", both(both(lost(22), on(mainCourse)), finished(9)), true},
      {"GOTryLevelsLabel", "10 levels finished", both(both(lost(22), on(mainCourse)), finished(10)), false},
      {"GOTryLevelsWinLabel", "11th won mode level", both(won(11), on(modeLevel)), true},
      {"GOTryLevelsWinLabel", "11 lost, 10 won", both(both(won(10), lost(11)), on(modeLevel)), false},
      {"GORateUsLabel", "10th lost run", lost(10), true},
      {"GORateUsLabel", "9th lost run", lost(9), false},
      {"GORateUsLabel", "already rated", both(lost(20), [](GameManager&, UserData& u) { u.rated = true; }), false},
      {"GoRatesUsWinLabel", "10th won level", won(10), true},
      {"GoRatesUsWinLabel", "10 lost, 9 won", both(lost(10), won(9)), false},
      {"GOInviteFrindsLabel", "6th lost run, best 9, 14 launches", both(both(lost(6), best(9)), logins(14)), true},
      {"GOInviteFrindsLabel", "best 10", both(both(lost(6), best(10)), logins(1)), false},
      {"GOInviteFrindsLabel", "15 launches", both(both(lost(12), best(0)), logins(15)), false},
      {"GOInviteFrindsLabel", "5th lost run", both(both(lost(5), best(0)), logins(1)), false},
      {"GOInviteFriendsWinLabel", "6th won level", both(both(won(6), best(0)), logins(1)), true},
      {"GOInviteFriendsWinLabel", "6 lost, 5 won", both(both(both(lost(6), won(5)), best(0)), logins(1)), false},
      {"GoTryNewGameWinLabel", "2 launches, 4 games, 2nd win, best 14",
       both(both(both(logins(2), games(4)), won(2)), best(14)), true},
      {"GoTryNewGameWinLabel", "15 launches, 4th win", both(both(both(logins(15), games(9)), won(4)), best(0)), true},
      {"GoTryNewGameWinLabel", "1 launch", both(both(both(logins(1), games(4)), won(2)), best(0)), false},
      {"GoTryNewGameWinLabel", "3 games", both(both(both(logins(2), games(3)), won(2)), best(0)), false},
      {"GoTryNewGameWinLabel", "3rd win", both(both(both(logins(2), games(4)), won(3)), best(0)), false},
      {"GoTryNewGameWinLabel", "best 15", both(both(both(logins(2), games(4)), won(2)), best(15)), false},
      {"GoTryNewGameWinLabel", "16 launches", both(both(both(logins(16), games(4)), won(2)), best(0)), false},
      {"UntilNextLabel", "display only", both(lost(6), coins(100)), false},
  };
  const UserData fresh = *user;
  const std::vector<int> owned = user->characters;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.name);
    // The full word WinLabel decides the page: GoRatesUsWinLabel is looked up on the win page,
    // while GOWinAPrizeLabel, which merely contains Win, stays on the game-over page.
    const bool win = std::string(c.kind).find("WinLabel") != std::string::npos;
    GameOverLabel* label = Any(win ? "WinPage" : "GameOverPage", c.kind);
    ASSERT_TRUE(label) << "no such label on its page";
    // All cases share one launch, so what an earlier one set is undone here, before the case's own
    // setup runs. The neutral state is a numbered level with the gift 30 minutes away, so that no
    // free gift is due unless the case says so.
    gm->PlaysLost = gm->PlaysWon = 0;
    gm->totalCoins = 0;
    gm->bestScore = 0;
    gm->currentLevel = numbered;
    user->totalLogin = fresh.totalLogin;
    user->totalGamesPlayed = fresh.totalGamesPlayed;
    user->rated = false;
    user->displayModeLabel = true;
    user->levelFinished.clear();
    user->characters = owned;
    GiftIn(30);
    c.setup(*gm, *user);
    EXPECT_EQ(label->IsAvailable(), c.available);
  }
  EXPECT_FALSE(Obj("GameOverPage/Content/CoinsPill/EarnedLabel")->GetComponent<GOEarnedLabel>()->IsAvailable());
}

TEST_F(OfferLabelsTest, TheFreeCoinsComeAfterTheThirdOrFourthDeathThenAfterScoringRuns) {
  auto* label = Label<GOFreeStarsLabel>("GameOverPage", "GOFreeStarsLabel");
  ASSERT_TRUE(label);
  // The first threshold may be 3 or 4 at launch, so the deaths below are counted from the field
  // and not from a fixed number.
  EXPECT_GE(label->gamesToPassFirstSession, 3);
  EXPECT_LE(label->gamesToPassFirstSession, 4);
  // Tells the label of the deaths directly; no run is played. With times at 0 it changes the score
  // and nothing else.
  auto dieAt = [&](int score, int times) {
    gm->levelCollectCoins = score * gm->CoinMultiplier;
    for (int i = 0; i < times; ++i) label->OnPlayerDeath();
  };
  dieAt(0, label->gamesToPassFirstSession - 1);
  EXPECT_FALSE(label->IsAvailable());
  dieAt(0, 1);
  EXPECT_TRUE(label->IsAvailable()) << "the first deaths count whatever their score";

  // A reward leaves the first phase: low scores count nothing, 9 runs of 3..9 or 5 of 10+.
  label->OnVideoClosed(true);
  EXPECT_FALSE(label->firstSession);
  // Twenty runs of 2 count for nothing. Eight runs of 3 are then one short of nine, and dieAt(9,
  // 0) brings no death, so the offer stays closed until the ninth run, whose score of 9 goes into
  // the same count.
  dieAt(2, 20);
  EXPECT_FALSE(label->IsAvailable());
  dieAt(3, 8);
  dieAt(9, 0);
  EXPECT_FALSE(label->IsAvailable());
  dieAt(9, 1);
  EXPECT_TRUE(label->IsAvailable());
  label->OnVideoClosed(true);
  // The reward above started the counting again, so four runs of 10 are too few, and the fifth, at
  // 12, opens the offer.
  dieAt(10, 4);
  EXPECT_FALSE(label->IsAvailable());
  dieAt(12, 1);
  EXPECT_TRUE(label->IsAvailable());

  // Three showings without a reward end the first phase too.
  label->Reset();
  EXPECT_EQ(label->gamesToPassFirstSession, 3) << "after a pause the first threshold is 3";
  // Three deaths meet the threshold just checked. Each Activate is one showing: firstSession is
  // still true before the third and false after it. The offer then closes, because the later phase
  // asks for scoring runs.
  dieAt(0, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(label->firstSession);
    label->Activate();
  }
  EXPECT_FALSE(label->firstSession);
  EXPECT_FALSE(label->IsAvailable());
  // A video closed early changes nothing.
  dieAt(12, 5);
  label->OnVideoClosed(false);
  EXPECT_TRUE(label->IsAvailable());
}

TEST_F(OfferLabelsTest, TheSkipCountsDeathsOnOneLevelInARow) {
  auto* label = Label<GOSkipLevelLabel>("GameOverPage", "GOSkipLevelLabel");
  ASSERT_TRUE(label);
  auto dieOn = [&](const LevelInfoPtr& l, int times) {
    gm->currentLevel = l;
    for (int i = 0; i < times; ++i) label->OnPlayerDeath();
  };
  const LevelInfoPtr a = Level("Level03", false, false), b = Level("Level04", false, false);
  // Two deaths on a, five endless ones that neither count nor break the row, then one more on a:
  // the count reaches three and the skip is offered.
  dieOn(a, 2);
  dieOn(gm->MainEndlessLevel, 5);
  EXPECT_FALSE(label->IsAvailable()) << "endless deaths are not counted";
  dieOn(a, 1);
  EXPECT_TRUE(label->IsAvailable());
  dieOn(b, 1);
  // The death that changes the level is itself the first of the new row, so two more are enough.
  EXPECT_EQ(label->numberOfPlays, 1) << "another level starts the count again";
  dieOn(b, 2);
  EXPECT_TRUE(label->IsAvailable());

  // The skip runs the level's unlock action only after a watched video.
  int unlocked = 0;
  b->onUnlockAction = [&] { ++unlocked; };
  // A video closed early must not unlock. The label is then shown by hand, so that the reward can
  // be seen to hide it as well as run the action once.
  label->OnVideoClosed(false, b);
  EXPECT_EQ(unlocked, 0);
  label->gameObject->SetActive(true);
  label->OnVideoClosed(true, b);
  EXPECT_EQ(unlocked, 1);
  EXPECT_FALSE(label->gameObject->activeSelf());
  label->Reset();
  EXPECT_FALSE(label->IsAvailable());
}

TEST_F(OfferLabelsTest, ARatingCountsOnReturnAfterFourSecondsOfTheMinute) {
  auto* label = Label<GORateUsLabel>("GameOverPage", "GORateUsLabel");
  ASSERT_TRUE(label);
  struct Case {
    // Seconds spent away. What counts is the part past full minutes: 62 leaves 2 and fails like 3,
    // while 65 leaves 5 and fails just for want of a press.
    double away;
    bool pressed;
    bool rated;
  };
  for (const Case& c : {Case{5, true, true}, Case{3, true, false}, Case{62, true, false}, Case{65, false, false}}) {
    SCOPED_TRACE(c.away);
    user->SetRated(false);
    label->clicked = c.pressed;
    // Leaving, passing time and returning must come in this order, since the time away lies
    // between the two calls.
    label->OnApplicationPause(true);
    DeviceClock::Advance(c.away);
    label->OnApplicationPause(false);
    EXPECT_EQ(user->rated, c.rated);
  }
}

TEST_F(OfferLabelsTest, PressingALabelDoesItsActionAndReportsIt) {
  // The try-modes offer on a game-over page after the 14th lost run of the main course.
  auto* modes = Label<GOTryModesLabel>("GameOverPage", "GOTryModesLabel");
  ASSERT_TRUE(modes);
  const int taps = user->gameModeTaps;
  gm->currentLevel = gm->MainEndlessLevel;
  // Fits the 14th-run case of the table. The 40 coins lie below the price of a character and the
  // gift is 30 minutes off, so neither the prize nor the free gift is due on the page.
  gm->PlaysLost = 14;
  gm->levelCollectCoins = 7 * gm->CoinMultiplier;
  gm->totalCoins = 40;
  GiftIn(30);
  gm->FromGame = true;
  ui->ChangePage(MenuPages::GameOverPage);
  Frames(60);  // the entrance
  ASSERT_TRUE(Shown("GameOverPage/Content/Offers/GOTryModesLabel"));
  Press("GOTryModesLabelButton");
  EXPECT_EQ(Page(), MenuPages::GamemodsPage);
  EXPECT_EQ(user->gameModeTaps, taps + 1);
  const EventRecord* pressed = nullptr;
  for (const auto& r : Analytics().Records())
    if (r.name == "qelvo.LabelPressed") pressed = &r;
  ASSERT_TRUE(pressed);
  ASSERT_EQ(pressed->params.size(), 6u);
  EXPECT_EQ(std::get<std::string>(pressed->params[0].value), "TRY THE GAME MODES");
  EXPECT_EQ(std::get<std::string>(pressed->params[1].value), ToString(gm->MainEndlessLevel->currentGameplay));
  EXPECT_EQ(std::get<bool>(pressed->params[2].value), true);
  EXPECT_EQ(std::get<long long>(pressed->params[3].value), 40);
  EXPECT_EQ(std::get<long long>(pressed->params[5].value), 7);
  // Followed twice (across launches, through the profile), the offer stops.
  modes->nrOfTaps = 1;
  // The press raises the count from 1 to 2 and closes the offer, though the 14 lost runs on the
  // main course still fit.
  modes->OnButton();
  EXPECT_FALSE(modes->IsAvailable());

  // The invite stays on its page and sends nothing.
  Analytics().Clear();
  auto* invite = Label<GOInviteFrindsLabel>("GameOverPage", "GOInviteFrindsLabel");
  ASSERT_TRUE(invite);
  invite->gameObject->SetActive(true);
  invite->OnButton();
  EXPECT_TRUE(invite->gameObject->activeSelf());
  EXPECT_TRUE(Analytics().Records().empty());
}

TEST_F(OfferLabelsTest, TheGiftTimerTurnsIntoTheFreeGiftWhenItRunsOut) {
  auto* timer = Label<GOGiftTimerLabel>("GameOverPage", "GOGiftTimerLabel");
  auto* gift = Label<GOFreeGiftLabel>("GameOverPage", "GOFreeGiftLabel");
  ASSERT_TRUE(timer && gift);
  // The 3rd lost run with the gift 2.5 seconds away: the countdown shows.
  GiftIn(2.5 / 60);
  gm->currentLevel = gm->MainEndlessLevel;
  gm->PlaysLost = 3;
  gm->FromGame = true;
  ui->ChangePage(MenuPages::GameOverPage);
  Frames(1);
  ASSERT_TRUE(Shown("GameOverPage/Content/Offers/GOGiftTimerLabel"));
  // Whole seconds are shown and the fraction is dropped, so about 2.5 seconds left reads as 2.
  EXPECT_EQ(TextAt("GameOverPage/Content/Offers/GOGiftTimerLabel/Counter"), "00:00:02");
  EXPECT_FALSE(gift->gameObject->activeSelf());
  // Moves the clock 3 seconds on, past the 2.5 that were left; a single frame is then enough for
  // the swap.
  TrustedClock::Elapse(3);
  Frames(1);
  EXPECT_FALSE(timer->gameObject->activeSelf());
  EXPECT_TRUE(Shown("GameOverPage/Content/Offers/GOFreeGiftLabel"));
  auto* page = Obj("GameOverPage")->GetComponent<GameOverPage>();
  ASSERT_FALSE(page->activeLabels.empty());
  // The gift has to join the page's list of active labels, not just become visible; it stands last
  // there after the swap.
  EXPECT_EQ(page->activeLabels.back().get(), gift->gameObject);
}

TEST_F(OfferLabelsTest, TheDoubleGiftPaysTheGiftAgainAfterAVideo) {
  // Set before the launch so that the new game starts under this policy. Launch replaces the scene
  // made in SetUp, which is why user is fetched again.
  Automation::SetAdsPolicy("reward");
  Launch();
  ToMainPage();
  user = gm->userData.get();
  // Taken after the relaunch, so the sums hold whatever coins the store carried over: opening the
  // gift adds FirstGiftCoins once, and the watched video adds the same amount a second time.
  const int before = gm->totalCoins;
  Press("GiftButton");
  ASSERT_EQ(Page(), MenuPages::GiftPage);
  Press("OpenGiftButton");
  Frames(3 * 60);
  ASSERT_EQ(gm->totalCoins, before + gm->FirstGiftCoins);
  ASSERT_TRUE(Shown("GiftPage/Content/SecondPage/GODoubleGiftLabel"));
  Press("GODoubleGiftLabelButton");
  Frames(5 * 60);
  EXPECT_EQ(gm->totalCoins, before + 2 * gm->FirstGiftCoins) << "the first gift's amount again";
  EXPECT_EQ(TextAt("GiftPage/Content/SecondPage/EarnedLabel/Value"), "2x" + std::to_string(gm->FirstGiftCoins));
  EXPECT_FALSE(Shown("GiftPage/Content/SecondPage/GODoubleGiftLabel"));
  Automation::SetAdsPolicy("");
}

}  // namespace
}  // namespace zorbly
