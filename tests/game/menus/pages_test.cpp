// The pages of a run on the shipped main scene: the loading countdown, the main page, the
// in-game page (score, new best, perfect badges, the modes' notices and arrow, pause) and the
// tutorial's three sub-pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_scene_test_support.h"
#include "core/GameManager.h"
#include "field/BasketScript.h"
#include "menus/InGamePage.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/TutorialPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"
#include "player/DefaultPlayer.h"
#include "player/FlappyPlayer.h"
#include "player/LimitPlayer.h"
#include "player/PlayerManager.h"
#include "player/TimePlayer.h"
#include "player/WallToWall.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

class PagesTest : public testing::MainSceneTest {
 protected:
  InGamePage* InGame() const { return Obj("InGamePage")->GetComponent<InGamePage>(); }
};

TEST_F(PagesTest, TheLoadingScreenCountsEightSecondsOnTheFirstLaunchAndFourAfterwards) {
  // The order matters: the first round creates the profile, and the second one finds it and gets
  // the shorter wait.
  for (int seconds : {8, 4}) {
    SCOPED_TRACE(seconds);
    Launch();
    EXPECT_EQ(Page(), MenuPages::LoadingScreen);
    EXPECT_TRUE(Shown("LoadingScreen/Content"));
    Frames(1);
    EXPECT_EQ(TextAt("LoadingScreen/Content/CounterBadge/Counter"), std::to_string(seconds));
    // Together with the two frames already run, this stops 6 frames short of the end: 474 of 480
    // for 8 seconds, 234 of 240 for 4. The 10 frames below then step over it.
    Frames(seconds * 60 - 8);
    EXPECT_EQ(Page(), MenuPages::LoadingScreen);
    EXPECT_EQ(TextAt("LoadingScreen/Content/CounterBadge/Counter"), "0");
    Frames(10);
    EXPECT_EQ(Page(), MenuPages::MainPage);
    EXPECT_FALSE(Shown("LoadingScreen/Content"));
    EXPECT_TRUE(Shown("MainPage/Content/PlayButton"));
  }
}

TEST_F(PagesTest, PauseStopsTimeAndResumeRestoresIt) {
  Launch();
  ToMainPage();
  Press("PlayButton");  // a new profile has the tutorial marked as played
  ASSERT_EQ(Page(), MenuPages::InGamePage);
  ASSERT_TRUE(gm->currentLevel);
  EXPECT_EQ(gm->currentLevel, gm->MainEndlessLevel);
  Press("PauseButton");
  EXPECT_TRUE(Shown("InGamePage/Content/PausePage"));
  EXPECT_EQ(Time::timeScale, 0);
  double t = Time::time;
  Frames(30);
  // An exact comparison is right here: with a time scale of 0, game time must not advance at all
  // over the 30 frames.
  EXPECT_EQ(Time::time, t);
  Press("ResumeButton");
  EXPECT_FALSE(Shown("InGamePage/Content/PausePage"));
  EXPECT_EQ(Time::timeScale, 1);

  // The application going to the background pauses too, and coming back leaves it paused.
  Engine::Instance().QueueApplicationPause(true);
  // The pause request is queued, so a frame has to run before the next request for it to be
  // handled on its own.
  Frames(1);
  Engine::Instance().QueueApplicationPause(false);
  Frames(1);
  EXPECT_TRUE(Shown("InGamePage/Content/PausePage"));
  EXPECT_EQ(Time::timeScale, 0);
  Press("ResumeButton");
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(PagesTest, ScoreLabelShowsNewBestOnlyOnEndlessRunsAndThePerfectBadgeForAWhile) {
  Launch();
  ToMainPage();
  // Both rounds send the same events with 5 as the score to beat. Scores 5, 6 and 7 show the
  // limits: equalling it is not a new best, 6 shows the badge on an endless run, and 7 hides it
  // again.
  for (bool endless : {true, false}) {
    SCOPED_TRACE(endless);
    auto level = std::make_shared<LevelInfo>(World::Normal, PlayerType::Default01, PlayerVisuals::OneBall, "L", endless,
                                             false, false, 1, 0, 5, true);
    EventManager::Instance().SendOnStartGameEvent(level, true);
    ui->ChangePage(MenuPages::InGamePage);
    ASSERT_EQ(Page(), MenuPages::InGamePage);
    InGamePage* page = InGame();
    Text* score = page->uiScore.get();
    ASSERT_TRUE(score);
    EXPECT_EQ(score->text, "0");
    // Remembered before the first coin, as the colour check below needs the label's untouched
    // state.
    Color normal = score->color;
    for (int i = 1; i <= 5; ++i) EventManager::Instance().SendPlayerCoinEvent(1);
    EXPECT_EQ(score->text, "5");
    EXPECT_FALSE(Shown("InGamePage/Content/BestBadge"));
    EventManager::Instance().SendPlayerCoinEvent(1);
    EXPECT_EQ(Shown("InGamePage/Content/BestBadge"), endless);
    EventManager::Instance().SendPlayerCoinEvent(1);
    EXPECT_FALSE(Shown("InGamePage/Content/BestBadge"));
    // On an endless run the colour must differ from the start, on a level run it must be the same.
    EXPECT_EQ(score->color == normal, !endless);  // the new-best colour stays for the run
    EXPECT_EQ(TextAt("InGamePage/Content/CoinsPill/Coins"), std::to_string(gm->totalCoins + gm->levelCollectCoins));

    GameObject* badge = page->perfect->gameObject;
    // A single event worth 2 raises the score from 7 to 9 and brings up the perfect badge, which
    // the one-coin events are not used to test.
    EventManager::Instance().SendPlayerCoinEvent(2);
    EXPECT_EQ(score->text, "9");
    EXPECT_TRUE(badge->activeInHierarchy());
    // 80 frames are 1.33 seconds, still inside the badge's time; 95 frames are 1.58 seconds, just
    // past it.
    Frames(80);
    EXPECT_TRUE(badge->activeInHierarchy());
    Frames(15);  // 1.5 s of game time
    EXPECT_FALSE(badge->activeInHierarchy());
    // Leaves the page, so that the second round shows it afresh.
    ui->ChangePage(MenuPages::MainPage);
  }
}

TEST_F(PagesTest, EachModeNoticeShowsOnItsEventForItsTimeAndRestartsWhenSentAgain) {
  Launch();
  ToMainPage();
  struct Case {
    PlayerType mode;
    const char* notice;
    void (EventManager::*send)();
  };
  const Case cases[] = {
      {PlayerType::TimePlayer, "NoMoreTime", &EventManager::SendOnNoMoreTaps},
      {PlayerType::LimitPlayer, "NoMoreTaps", &EventManager::SendOnNoMoreTaps},
      {PlayerType::ThreePointLimit, "ReversePass", &EventManager::SendUnderpassEvent},
  };
  const char* all[] = {"NoMoreTime", "NoMoreTaps", "ReversePass"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    auto level = std::make_shared<LevelInfo>(World::Normal, c.mode, PlayerVisuals::OneBall, "L", false, false, false, 1,
                                             0, 5, true);
    EventManager::Instance().SendOnStartGameEvent(level, true);
    ui->ChangePage(MenuPages::InGamePage);
    ASSERT_EQ(Page(), MenuPages::InGamePage);
    const std::string path = std::string("InGamePage/Content/") + c.notice;
    // With the budget left (or a ball that may score) the event shows nothing.
    (EventManager::Instance().*c.send)();
    EXPECT_FALSE(Shown(path));
    // A spent budget, or a ball that may not score, is what makes the event worth a notice.
    BasePlayer* ball = PlayerManager::Instance()->currentPlayer.get();
    if (auto* p = dynamic_cast<DefaultPlayer*>(ball)) p->canScore = false;
    if (auto* p = dynamic_cast<TimePlayer*>(ball)) p->currentTime = 0;
    if (auto* p = dynamic_cast<LimitPlayer*>(ball)) p->currentTries = 0;
    (EventManager::Instance().*c.send)();
    for (const char* other : all)
      EXPECT_EQ(Shown(std::string("InGamePage/Content/") + other), std::string(other) == c.notice) << other;
    Frames(60);
    if (c.mode == PlayerType::ThreePointLimit) {
      (EventManager::Instance().*c.send)();  // a second underpass starts the time again
      Frames(80);
      EXPECT_TRUE(Shown(path));
    } else {
      (EventManager::Instance().*c.send)();  // while shown, the notice keeps its first time
      Frames(20);
      EXPECT_TRUE(Shown(path));
    }
    Frames(15);  // 1.5 s of game time from the last start
    EXPECT_FALSE(Shown(path));
    ui->ChangePage(MenuPages::MainPage);
  }
}

TEST_F(PagesTest, TheWallToWallArrowPointsTheWayTheBallIsPushed) {
  Launch();
  ToMainPage();
  auto level = std::make_shared<LevelInfo>(World::Normal, PlayerType::WallToWall, PlayerVisuals::OneBall, "L", false,
                                           false, false, 1, 0, 5, true);
  EventManager::Instance().SendOnStartGameEvent(level, true);
  ui->ChangePage(MenuPages::InGamePage);
  auto* ball = dynamic_cast<WallToWall*>(PlayerManager::Instance()->currentPlayer.get());
  ASSERT_TRUE(ball);
  Transform* arrow = InGame()->wallToWallArrow->transform;
  ASSERT_TRUE(Shown("InGamePage/Content/WallArrow"));
  EXPECT_FLOAT_EQ(arrow->localRotation(), ball->modifier > 0 ? 0 : 180);
  // Wall hits after moving right, right again, then left: the arrow turns only with the side.
  struct Hit {
    float lastX, nowX;
    float rotation;
  } hits[] = {{3.0f, 3.4f, 180}, {3.0f, 3.4f, 180}, {-3.0f, -3.4f, 0}};
  for (const Hit& h : hits) {
    ball->rb->SetPosition({h.nowX, -2});
    ball->lastPosition = {h.lastX, -2};
    EventManager::Instance().SendOnPlayerHitWall();
    EXPECT_FLOAT_EQ(arrow->localRotation(), h.rotation) << h.lastX;
  }
  ui->ChangePage(MenuPages::MainPage);
  EXPECT_FALSE(Shown("InGamePage/Content/WallArrow"));
}

TEST_F(PagesTest, AFlappyPassShowsTheFlappyBadgeOnlyWhenTheLastTapWasOutsideTheZones) {
  Launch();
  ToMainPage();
  auto level = std::make_shared<LevelInfo>(World::Normal, PlayerType::FlappyPlayer, PlayerVisuals::OneBall, "L", false,
                                           false, false, 1, 0, 5, true);
  EventManager::Instance().SendOnStartGameEvent(level, true);
  ui->ChangePage(MenuPages::InGamePage);
  auto* ball = dynamic_cast<FlappyPlayer*>(PlayerManager::Instance()->currentPlayer.get());
  ASSERT_TRUE(ball);
  GameObject* hoop = scene->CreateGameObject("Hoop");
  auto* basket = hoop->AddComponent<BasketScript>();
  struct Case {
    bool inside;  // where the last tap was made
    bool badge;
    int score;    // after the pass
  } cases[] = {{true, false, 1}, {false, true, 3}};
  for (const Case& c : cases) {
    ball->isInsideCircle = c.inside;
    ball->OnTap();
    hoop->SetActive(true);
    basket->Perfect = true;  // no rim touched: only the tap's place decides
    basket->Pass();
    EXPECT_EQ(Shown("InGamePage/Content/FlappyPerfect"), c.badge) << c.inside;
    EXPECT_FALSE(Shown("InGamePage/Content/NormalPerfect"));
    EXPECT_FALSE(Shown("InGamePage/Content/CohortPerfect"));
    EXPECT_EQ(gm->ActualScore(), c.score);
  }
  ui->ChangePage(MenuPages::MainPage);
}

TEST_F(PagesTest, TheInGamePageListensOnlyWhileShown) {
  Launch();
  ToMainPage();
  Press("PlayButton");
  ui->ChangePage(MenuPages::InGamePage);  // shown again without a hide: still one handler
  InGamePage* page = InGame();
  Text* score = page->uiScore.get();
  EventManager::Instance().SendPlayerCoinEvent(1);
  // With two handlers the one coin would be counted twice and the label would read 2.
  EXPECT_EQ(score->text, "1");
  ui->ChangePage(MenuPages::MainPage);
  EventManager::Instance().SendPlayerCoinEvent(1);
  EXPECT_EQ(score->text, "1");
  // The game manager goes on counting while the page is hidden: it has both coins, the label just
  // the first.
  EXPECT_EQ(gm->ActualScore(), 2);
}

TEST_F(PagesTest, ScoreAnimationCountsUpStepByStep) {
  GameObject* g = scene->CreateGameObject("Label");
  Text* text = g->AddComponent<Text>();
  ScoreAnimation* anim = g->AddComponent<ScoreAnimation>();
  anim->scoreText = Ref<Text>(text);
  // A marker that no count can produce, so the check below shows that equal or falling bounds
  // leave the label alone.
  text->text = "x";
  anim->IncreaseScore(7, 7);
  anim->IncreaseScore(8, 7);
  EXPECT_EQ(text->text, "x");
  EXPECT_FALSE(anim->counting());

  anim->IncreaseScore(0, 3);
  // The start value is written by the call itself, before any frame runs. Recording only changes
  // makes the check independent of how many frames a step takes, yet a skipped number would still
  // show.
  std::vector<std::string> seen{text->text};
  // The limit keeps a count that never ends from hanging the test.
  for (int i = 0; i < 60 && anim->counting(); ++i) {
    Frames(1);
    if (seen.back() != text->text) seen.push_back(text->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_FALSE(anim->counting());

  // A new count replaces the one running.
  anim->IncreaseScore(10, 40);
  // Lets the count from 10 to 40 get under way, so that there is something to replace. If it kept
  // running, it would write its own numbers over the 101 expected at the end.
  Frames(2);
  anim->IncreaseScore(100, 101);
  EXPECT_EQ(text->text, "100");
  Frames(20);
  EXPECT_EQ(text->text, "101");
}

TEST_F(PagesTest, TheTutorialFramesTheFirstRun) {
  Launch();  // creates the profile
  // The flag can be changed only after the first launch has created the profile with the tutorial
  // marked as played. The second launch then reads the new value.
  Prefs().SetString("PlayedTutorial", "False");
  Launch();
  ToMainPage();
  Press("PlayButton");
  EXPECT_EQ(Page(), MenuPages::TutorialPage);
  EXPECT_FALSE(gm->currentLevel);  // nothing was started
  EXPECT_FALSE(gm->FromGame);
  EXPECT_TRUE(Shown("TutorialPage/Content/FirstPage"));
  EXPECT_FALSE(Shown("TutorialPage/Content/LosePage"));

  Press("TutorialPlayButton");
  ASSERT_TRUE(gm->currentLevel);
  EXPECT_EQ(gm->currentLevel->level, "TutorialLevel");
  EXPECT_FALSE(gm->currentLevel->isendless);
  EXPECT_TRUE(gm->fromTutorial);
  EXPECT_EQ(Page(), MenuPages::InGamePage);
  EXPECT_TRUE(Shown("InGamePage/Content/Tutorial/TutorialButton"));
  Press("TutorialButton");
  EXPECT_FALSE(Shown("InGamePage/Content/Tutorial"));

  // Lost: the lose page with score and coins; playing again shows no overlay.
  EventManager::Instance().SendPlayerCoinEvent(2);
  gm->GameOver();
  EXPECT_EQ(Page(), MenuPages::TutorialPage);
  EXPECT_TRUE(Shown("TutorialPage/Content/LosePage"));
  EXPECT_FALSE(Shown("TutorialPage/Content/FirstPage"));
  EXPECT_EQ(TextAt("TutorialPage/Content/LosePage/Card/ScoreValue"), "2");
  EXPECT_EQ(TextAt("TutorialPage/Content/LosePage/Card/CoinsRow/Coins"), "6");
  // A lost tutorial run is not counted as a played game.
  EXPECT_EQ(gm->playedGames, 0);
  Press("TutorialPlayButton");
  EXPECT_EQ(Page(), MenuPages::InGamePage);
  EXPECT_FALSE(Shown("InGamePage/Content/Tutorial"));

  // Finished: the finish page; its button goes on to the main endless course.
  EventManager::Instance().SendOnFinishLevelEvent();
  EXPECT_EQ(Page(), MenuPages::TutorialPage);
  EXPECT_TRUE(Shown("TutorialPage/Content/WinPage"));
  // The flag is stored as text, so the comparison is with "True", the counterpart of the "False"
  // set above.
  EXPECT_EQ(Prefs().GetString("PlayedTutorial"), "True");
  EXPECT_FALSE(gm->fromTutorial);
  Press("TutorialContinueButton");
  EXPECT_EQ(gm->currentLevel, gm->MainEndlessLevel);
  EXPECT_EQ(Page(), MenuPages::InGamePage);
}

TEST_F(PagesTest, MainPageShowsBestScoreShareOnOddLaunchesAndReportsButtons) {
  // The share button follows odd login counts. The last two cases differ only in the games played:
  // at 15 the levels button pulses, at 14 it does not.
  struct Case {
    int logins, best, games;
    bool share, levelsPulse;
  };
  Launch();
  for (Case c : {Case{4, 17, 15, false, false}, Case{5, 1, 15, true, false}, Case{6, 1, 15, false, true},
                 Case{6, 1, 14, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.logins << " logins, best " << c.best << ", " << c.games << " games");
    // For 5 logins the store gets 4, and the launch below raises it to 5.
    Prefs().SetInt("TotalLogin", c.logins - 1);  // the load counts this launch
    Prefs().SetInt("MaxScore", c.best);
    Prefs().SetInt("TotalGamesPlayed", c.games);
    Launch();
    ToMainPage();
    EXPECT_EQ(gm->userData->totalLogin, c.logins);
    EXPECT_EQ(Shown("MainPage/Content/ShareButton"), c.share);
    EXPECT_EQ(TextAt("MainPage/Content/BestScorePill/BestScore"), "Best Score: " + std::to_string(c.best));
    EXPECT_EQ(Obj("MainPage/Content/BottomBar/LevelsButton")->GetComponent<Animation>()->isPlaying(), c.levelsPulse);
  }
  // Drops what the launches recorded, so the button press is the first record and index 0 below
  // refers to it.
  Analytics().Clear();
  Press("LevelsButton");
  EXPECT_EQ(Page(), MenuPages::LevelSelectorPage);
  ASSERT_EQ(Count(Analytics(), "qelvo.ButtonPressed"), 1);
  EXPECT_EQ(Analytics().Records()[0].params[0].value, ParamValue(std::string("Levels")));
  Press("BackButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);
}

// Screen rect of a page element, grown about its centre by `scale` (a badge's pop animation).
Rect ScreenRect(GameObject* g, float scale = 1) {
  auto* rt = g ? FastCast<RectTransform>(g->transform) : nullptr;
  if (!rt) return {};
  Rect r = rt->GetScreenRect();
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  return {cx - r.width * scale / 2, cy - r.height * scale / 2, r.width * scale, r.height * scale};
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// The box the label's text takes inside its rect (centred labels only).
Rect InkRect(GameObject* g) {
  Text* t = g->GetComponent<Text>();
  Rect r = ScreenRect(g);
  const Vector2 ink = Renderer::MeasureText(t->text, t->fontSize, t->bold);
  return {r.x + (r.width - ink.x) / 2, r.y + (r.height - ink.y) / 2, ink.x, ink.y};
}

TEST_F(PagesTest, MainPageLabelsFitAndItsButtonsKeepClearOfTheTitle) {
  Prefs().SetInt("TotalLogin", 4);  // the fifth launch shows the share button
  Prefs().SetInt("MaxScore", 9999999);
  Launch();
  ToMainPage();
  ASSERT_TRUE(Shown("MainPage/Content/ShareButton"));
  // The best score stays on one line inside its pill up to 9,999,999.
  GameObject* best = Obj("MainPage/Content/BestScorePill/BestScore");
  Text* label = best->GetComponent<Text>();
  ASSERT_EQ(label->text, "Best Score: 9999999");
  const float width = ScreenRect(best).width;
  const Vector2 oneLine = Renderer::MeasureText(label->text, label->fontSize, label->bold);
  EXPECT_LE(oneLine.x, width);
  EXPECT_FLOAT_EQ(Renderer::MeasureText(label->text, label->fontSize, label->bold, width).y, oneLine.y);
  EXPECT_LE(ScreenRect(Obj("MainPage/Content/BestScorePill")).width, 750 - 2 * 36);
  // The buttons of the title's row stay off its line of letters (the two top corner buttons sit
  // above it, in the room the capitals leave).
  const Rect title = InkRect(Obj("MainPage/Content/Title"));
  for (const char* button : {"ShareButton", "DebugButton"})
    EXPECT_FALSE(Overlap(ScreenRect(Obj(std::string("MainPage/Content/") + button)), title)) << button;
}

TEST_F(PagesTest, NewBestAndThePerfectBadgesDoNotCoverEachOther) {
  Launch();
  // At the top of their pop animations (scale 1.18), for every perfect badge the mode may show.
  const Rect newBest = ScreenRect(Obj("InGamePage/Content/BestBadge"), 1.18f);
  ASSERT_GT(newBest.width, 0);
  for (const char* perfect : {"NormalPerfect", "CohortPerfect", "FlappyPerfect"})
    EXPECT_FALSE(Overlap(newBest, ScreenRect(Obj(std::string("InGamePage/Content/") + perfect), 1.18f))) << perfect;
  EXPECT_FALSE(Overlap(newBest, ScreenRect(Obj("InGamePage/Content/NormalScore"))));
}

}  // namespace
}  // namespace zorbly
