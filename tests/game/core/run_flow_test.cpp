// The run flow: coins and baskets, the continue-or-end decision one second after a death,
// game over, level finish, and the analytics and app events of deaths and finished levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "levels/LevelLoader.h"
#include "menus/UIManager.h"
#include "profile/UserData.h"
#include "spine_test_support.h"

namespace zorbly {
namespace {

// Stands in for the continue popup: keeps the three callbacks so a test can answer it.
class RecordingContinuePopup : public MenuPopup {
 public:
  int opened = 0;
  OnOk ok, tap;
  OnCancel cancel;
  // No callback is called here, so the run stays undecided until the test calls one of the three
  // itself.
  void OpenPopup(OnOk _onOk, OnCancel _onCancel, OnOk _onTap) override {
    ++opened;
    ok = std::move(_onOk);
    cancel = std::move(_onCancel);
    tap = std::move(_onTap);
  }
};

// One tally serves all levels made by the fixture. The table tests clear it between cases where
// the counts would add up.
struct Outcome {
  int losses = 0;
  // The coins handed to the lose callback, one entry for each call and in that order.
  std::vector<int> loseArgs;
  int finishes = 0;
};

// The tests send the same events as the game (start, basket, death, finish), let frames pass, and
// then compare the manager's counters, the stored preferences, the event logs and the outcome
// filled by the level's callbacks.
class RunFlowTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    // The base class goes first because it makes the scene that the next lines add objects to.
    SpineTest::SetUp();
    GameObject* ui = scene->CreateGameObject("UIManager");
    popup = scene->CreateGameObject("ContinuePopup", ui->transform)->AddComponent<RecordingContinuePopup>();
    uiManager = ui->AddComponent<UIManager>();
    uiManager->continuePopup = Ref<MenuPopup>(popup);
    gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
    Frames(1);
    // The manager's launch sends events of its own, such as the cohort. They are cleared so that a
    // test finds only what its run produced.
    Analytics().Clear();
    AppEvents().Clear();
  }

  // A descriptor whose callbacks are counted in `outcome`.
  LevelInfoPtr Level(bool endless, bool mode, int threshold, int index = 3, bool extreme = false) {
    // The callbacks hold a pointer to the fixture, so the descriptor must not be used after the
    // test. The threshold is the number of baskets a hand-made level needs before it offers a
    // continue.
    return std::make_shared<LevelInfo>(
        World::Normal, PlayerType::TimePlayer, PlayerVisuals::OneBall, "L", endless, extreme, mode, index, threshold, 0,
        true, [this] { ++outcome.finishes; },
        [this](int coins) {
          ++outcome.losses;
          outcome.loseArgs.push_back(coins);
        });
  }
  // The flag says that the start comes from the main page. With true no course is loaded, so these
  // tests need no level loader.
  void Start(const LevelInfoPtr& level) { EventManager::Instance().SendOnStartGameEvent(level, true); }
  // One event per basket, each with its points: {1, 1, 2} is three baskets and four points.
  void Baskets(std::initializer_list<int> points) {
    for (int p : points) EventManager::Instance().SendPlayerCoinEvent(p);
  }
  void Die(const std::string& layer = "Layer7") {
    // A death is announced by two events, the second with the name of the layer. Both are sent, in
    // this order.
    EventManager::Instance().SendPlayerDeathEvent();
    EventManager::Instance().SendPlayerDeathEventA(layer);
  }
  std::vector<std::string> Names(EventLog& log) const {
    std::vector<std::string> out;
    for (const auto& r : log.Records()) out.push_back(r.name);
    return out;
  }

  UIManager* uiManager = nullptr;
  RecordingContinuePopup* popup = nullptr;
  GameManager* gm = nullptr;
  Outcome outcome;
};

TEST_F(RunFlowTest, SevenPointsAreTwentyOneCoinsAndTheLoseCallbackGetsTheCoins) {
  // The coin sums in this test are points times 3, so a changed multiplier stops it here with a
  // clear reason.
  ASSERT_EQ(gm->CoinMultiplier, 3);
  gm->AddFreeStars(10);
  Start(Level(true, false, 0));
  Baskets({1, 1, 2, 1, 1, 1});
  // The points add up to 7, which makes 7 x 3 = 21 coins. The basket count is 6, because the
  // basket worth two points counts once.
  EXPECT_EQ(gm->levelCollectCoins, 21);
  EXPECT_EQ(gm->ActualScore(), 7);
  EXPECT_EQ(gm->passedBaskets, 6);
  gm->GameOver();
  // The callback gets the 21 coins of this run, not the new total of 31.
  EXPECT_EQ(outcome.loseArgs, std::vector<int>{21});
  EXPECT_EQ(gm->totalCoins, 31);
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 31);
  EXPECT_EQ(gm->passedBaskets, 0);
  EXPECT_EQ(gm->PlaysLost, 1);
  EXPECT_EQ(gm->playedGames, 1);
  EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), 1);
}

TEST_F(RunFlowTest, TheDecisionComesOneSecondAfterTheDeath) {
  struct Case {
    const char* what;
    bool endless, mode;
    int threshold;
    std::initializer_list<int> points;
    bool offers;
  };
  // Hand-made levels compare baskets with the threshold: {1, 2} is three points but two baskets,
  // so 3 is not reached. Endless runs compare the score and offer from 2 up. A mode level makes no
  // offer, even at threshold 0.
  const Case cases[] = {
      {"hand-made, 2 of 3 baskets", false, false, 3, {1, 2}, false},
      {"hand-made, 3 of 3 baskets", false, false, 3, {1, 1, 1}, true},
      {"hand-made, threshold 0", false, false, 0, {}, true},
      {"endless, score 1", true, false, 0, {1}, false},
      {"endless, score 0", true, false, 0, {}, false},
      {"endless, score 2", true, false, 0, {2}, true},
      {"mode endless, score 2", true, true, 0, {1, 1}, true},
      {"mode level, threshold 0", false, true, 0, {2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    outcome = {};
    popup->opened = 0;
    // Needed between the cases: a start leaves this flag alone, and while it is set the next death
    // ends the run without an offer.
    gm->fromCheckpoint = false;
    Start(Level(c.endless, c.mode, c.threshold));
    Baskets(c.points);
    Die();
    // 55 frames are about 0.92 s at 60 to the second, and the 10 more below make about 1.08 s. The
    // decision has to fall between the two.
    Frames(55);  // not yet
    EXPECT_EQ(popup->opened + outcome.losses, 0);
    Frames(10);
    EXPECT_EQ(popup->opened, c.offers ? 1 : 0);
    EXPECT_EQ(outcome.losses, c.offers ? 0 : 1);
    EXPECT_EQ(gm->fromCheckpoint, c.offers);
    if (c.offers && !c.endless) {
      // On a hand-made level, -1 marks that a continue was offered. It replaces the count of
      // baskets.
      EXPECT_EQ(gm->passedBaskets, -1);
    }
  }
}

TEST_F(RunFlowTest, AfterAContinueTheNextDeathEndsTheRun) {
  Start(Level(false, false, 3));
  Baskets({1, 1, 1});
  Die();
  Frames(65);
  ASSERT_EQ(popup->opened, 1);
  ASSERT_TRUE(popup->ok && popup->cancel && popup->tap);
  popup->ok();  // the video was watched: back to the checkpoint
  popup->tap();
  // Four baskets would reach the threshold of 3 again if they were counted.
  Baskets({1, 1, 1, 1});
  EXPECT_EQ(gm->passedBaskets, -1);  // no longer counted once a continue was offered
  EXPECT_TRUE(gm->fromCheckpoint);
  Die();
  Frames(65);
  EXPECT_EQ(popup->opened, 1);
  EXPECT_EQ(outcome.losses, 1);
  EXPECT_FALSE(gm->fromCheckpoint);
  // Game over turns the -1 mark back into 0, so the next run counts from the start.
  EXPECT_EQ(gm->passedBaskets, 0);
}

TEST_F(RunFlowTest, CancellingTheContinueEndsTheRunAndAStartKeepsTheCheckpointFlag) {
  Start(Level(true, false, 0));
  Baskets({2, 2});
  Die();
  Frames(65);
  ASSERT_EQ(popup->opened, 1);
  Start(Level(true, false, 0));  // a start does not clear it: only game over and a finish do
  EXPECT_TRUE(gm->fromCheckpoint);
  // Cancelling ends the run at once. No frame passes between this call and the checks.
  popup->cancel();
  EXPECT_EQ(outcome.losses, 1);
  EXPECT_FALSE(gm->fromCheckpoint);
}

TEST_F(RunFlowTest, WithoutAContinuePopupTheRunEndsInsteadOfHanging) {
  // A score of 4 would earn an offer, but there is no popup to make it and so no callback that
  // could end the run later. The manager has to fall back to game over.
  uiManager->continuePopup.reset();
  Start(Level(true, false, 0));
  Baskets({2, 2});
  Die();
  Frames(65);
  EXPECT_EQ(outcome.losses, 1);
  EXPECT_FALSE(gm->fromCheckpoint);
}

TEST_F(RunFlowTest, EndlessDeathAnalyticsCarryTheirParametersInOrder) {
  gm->SetBestScore(12);
  Start(Level(true, false, 0));
  Baskets({2, 2, 1});
  Die("Layer12(Clone)");
  // The records are there right after the death, without waiting for the continue decision.
  // Analytics names carry a prefix that app event names lack.
  ASSERT_EQ(Names(Analytics()), std::vector<std::string>{"qelvo.EndlessPlayerDeath"});
  ASSERT_EQ(Names(AppEvents()), std::vector<std::string>{"EndlessPlayerDeath"});
  // The score is 2 + 2 + 1 = 5, and the layer name is passed on unchanged, "(Clone)" included. The
  // loop compares position by position, so the order of the parameters counts too.
  const Params expected{{"GameMode", "TimePlayer"}, {"LayerIndex", "Layer12(Clone)"}, {"CurrentScore", 5},
                        {"BestScore", 12},          {"CurrentCharacter", ""},         {"CurrentSkin", "OneBall"}};
  for (EventLog* log : {&Analytics(), &AppEvents()}) {
    const Params& p = log->Records()[0].params;
    ASSERT_EQ(p.size(), expected.size());
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].key, expected[i].key);
      EXPECT_EQ(p[i].value, expected[i].value) << p[i].key;
    }
  }
}

TEST_F(RunFlowTest, ScoreTenIsReportedOnceOnTheMainCourseOnly) {
  struct Case {
    bool mode;
    int points;
    int reported;
  };
  // Only a final score of exactly 10 is reported. The run that ends at 11 passes through 10 on its
  // way, since its points come one at a time, and still reports nothing.
  for (Case c : {Case{false, 10, 1}, Case{true, 10, 0}, Case{false, 11, 0}, Case{false, 9, 0}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " score " << c.points);
    AppEvents().Clear();
    Start(Level(true, c.mode, 0));
    for (int i = 0; i < c.points; ++i) Baskets({1});
    Die();
    EXPECT_EQ(Count(AppEvents(), "EndlessScore10"), c.reported);
    if (c.reported) {
      EXPECT_TRUE(AppEvents().Records().back().params.empty());
    }
  }
}

TEST_F(RunFlowTest, LevelDeathAnalyticsAndNoneWithoutALevel) {
  // With no level started there is nothing to describe, so the death is not logged.
  Die();  // no run yet
  EXPECT_TRUE(Analytics().Records().empty());
  // A level that is not endless sends its index and the two flags instead of the layer and the
  // scores.
  Start(Level(false, true, 2, 7, true));
  Die();
  ASSERT_EQ(Names(Analytics()), std::vector<std::string>{"qelvo.PlayerDeath"});
  ASSERT_EQ(Names(AppEvents()), std::vector<std::string>{"PlayerDeath"});
  const Params& p = Analytics().Records()[0].params;
  const Params expected{{"GameMode", "TimePlayer"}, {"Level", 7},          {"IsMode", true},
                        {"IsExtreme", true},        {"CurrentCharacter", ""}, {"CurrentSkin", "OneBall"}};
  ASSERT_EQ(p.size(), expected.size());
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].key, expected[i].key);
    EXPECT_EQ(p[i].value, expected[i].value) << p[i].key;
  }
}

TEST_F(RunFlowTest, ATutorialDeathAddsCoinsButCountsNoGame) {
  gm->fromTutorial = true;
  Start(Level(false, false, 5));
  // Two baskets miss the threshold of 5, so the death ends the run without an offer. The 3 points
  // still pay 9 coins.
  Baskets({1, 2});
  Die();
  Frames(65);
  EXPECT_EQ(outcome.losses, 1);
  EXPECT_EQ(gm->totalCoins, 9);
  EXPECT_EQ(gm->PlaysLost + gm->playedGames + gm->PlaysWon, 0);
  EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), 0);
  EXPECT_TRUE(gm->fromTutorial);  // only a finished level clears it
}

TEST_F(RunFlowTest, FinishingALevelSettlesCoinsAndReportsLevelTenOfTheStandardList) {
  struct Case {
    const char* what;
    bool mode, extreme;
    int index, level10;
  };
  const Case cases[] = {{"standard 10", false, false, 10, 1},
                        {"extreme 10", false, true, 10, 0},
                        {"mode 10", true, false, 10, 0},
                        {"standard 9", false, false, 9, 0}};
  // The manager lives through all four cases, so its counters go on rising. The coins are compared
  // with the total noted before each run for the same reason.
  int games = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Analytics().Clear();
    AppEvents().Clear();
    int coins = gm->totalCoins;
    Start(Level(false, c.mode, 0, c.index, c.extreme));
    Baskets({2});
    // Set by hand so that the finish has something to clear.
    gm->fromCheckpoint = true;
    EventManager::Instance().SendOnFinishLevelEvent();
    ++games;
    // One basket of 2 points at 3 coins each.
    EXPECT_EQ(gm->totalCoins, coins + 6);
    EXPECT_EQ(Prefs().GetInt("TotalCoins"), gm->totalCoins);
    EXPECT_EQ(gm->PlaysWon, games);
    EXPECT_EQ(gm->playedGames, games);
    EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), games);
    EXPECT_FALSE(gm->fromCheckpoint);
    EXPECT_EQ(outcome.finishes, 0);  // the win page calls it
    ASSERT_EQ(Names(Analytics()), std::vector<std::string>{"qelvo.LevelFinished"});
    const Params& p = Analytics().Records()[0].params;
    ASSERT_EQ(p.size(), 4u);
    // Joining the keys checks their names and their order in one comparison.
    EXPECT_EQ(p[0].key + p[1].key + p[2].key + p[3].key, "GameModeLevelIsModeIsExtreme");
    // Variants are equal only if they hold the same type, so the index is converted to long long,
    // the type expected in the record.
    EXPECT_EQ(p[1].value, ParamValue(static_cast<long long>(c.index)));
    EXPECT_EQ(p[2].value, ParamValue(c.mode));
    EXPECT_EQ(p[3].value, ParamValue(c.extreme));
    EXPECT_EQ(Count(AppEvents(), "Level10Complete"), c.level10);
  }
}

TEST_F(RunFlowTest, FinishingTheTutorialCallsItsFinishAndMarksItPlayed) {
  // Put back to false first, so that the "True" read below must come from this finish.
  gm->userData->SetPlayedTutorial(false);
  gm->fromTutorial = true;
  Start(Level(false, false, 0, 0));
  Baskets({1});
  EventManager::Instance().SendOnFinishLevelEvent();
  // Unlike an ordinary level, where the callback is left to the win page, the tutorial's is called
  // by the finish itself.
  EXPECT_EQ(outcome.finishes, 1);
  EXPECT_FALSE(gm->fromTutorial);
  EXPECT_EQ(Prefs().GetString("PlayedTutorial"), "True");
  EXPECT_EQ(gm->PlaysWon + gm->playedGames, 0);
  EXPECT_EQ(gm->totalCoins, 3);
}

TEST_F(RunFlowTest, OnlyAStartOutsideTheMainPageLoadsTheCourse) {
  LevelLoader* loader = scene->CreateGameObject("LevelLoader")->AddComponent<LevelLoader>();
  gm->levelLoader = Ref<LevelLoader>(loader);
  EventManager::Instance().SendOnStartGameEvent(Level(true, false, 0), true);
  EXPECT_FALSE(loader->currentLevel);  // the main course behind the main page is played as it is
  EXPECT_TRUE(gm->FromGame);
  // Gives the run coins and a basket, so that the zeros checked after the next start show a reset.
  Baskets({1});
  EventManager::Instance().SendOnStartGameEvent(Level(false, false, 0), false);
  EXPECT_TRUE(loader->currentLevel);
  EXPECT_EQ(gm->levelCollectCoins, 0);
  EXPECT_EQ(gm->passedBaskets, 0);
}

TEST_F(RunFlowTest, TheMainCourseLoseCallbackKeepsANewBestScore) {
  ASSERT_TRUE(gm->MainEndlessLevel);
  // Raises the event with the manager's own descriptor, so its real lose callback runs instead of
  // the fixture's counters.
  EventManager::Instance().onStartGame.Raise(gm->MainEndlessLevel, true);
  Baskets({2, 2, 2});
  gm->GameOver();
  EXPECT_EQ(gm->BestScore(), 6);
  EXPECT_EQ(Prefs().GetInt("MaxScore"), 6);
  EventManager::Instance().onStartGame.Raise(gm->MainEndlessLevel, true);
  Baskets({1});
  gm->GameOver();
  // The second run scores 1 and must not lower the best of 6.
  EXPECT_EQ(gm->BestScore(), 6);
}

// The program ending in the middle of a run (window closed, SIGTERM, SIGINT) keeps what the run
// earned, as its end would, but counts no game; a run that has ended is not counted twice.
TEST_F(RunFlowTest, QuittingMidRunKeepsItsCoinsAndANewBestOnce) {
  ASSERT_TRUE(gm->MainEndlessLevel);
  gm->SetBestScore(4);
  gm->AddFreeStars(10);
  EventManager::Instance().onStartGame.Raise(gm->MainEndlessLevel, true);
  // The score is 7, above the best of 4, and pays 7 x 3 = 21 coins on top of the 10.
  Baskets({2, 2, 2, 1});
  EXPECT_TRUE(gm->RunInProgress());
  scene->SendApplicationQuit();
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 10 + 21);
  EXPECT_EQ(Prefs().GetInt("MaxScore"), 7);
  EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), 0);
  EXPECT_EQ(gm->PlaysLost, 0);
  // The first quit has settled the run, so a second one must not add the 21 coins again.
  scene->SendApplicationQuit();
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 31);

  // Another course's run keeps its coins; the main course's best is not its to raise.
  Start(Level(true, true, 0));
  // Ten points pay 30 coins. They would also beat the best of 7, but this is not the main course's
  // own descriptor.
  Baskets({5, 5});
  scene->SendApplicationQuit();
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 31 + 30);
  EXPECT_EQ(Prefs().GetInt("MaxScore"), 7);

  // After game over the run's coins are already in the total.
  EventManager::Instance().onStartGame.Raise(gm->MainEndlessLevel, true);
  Baskets({1});
  gm->GameOver();
  EXPECT_FALSE(gm->RunInProgress());
  // Game over has already added the 3 coins: 61 + 3 = 64, and this quit adds none.
  scene->SendApplicationQuit();
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 61 + 3);
  // Three runs were started, but only the one that reached game over counts as a game.
  EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), 1);
}

}  // namespace
}  // namespace zorbly
