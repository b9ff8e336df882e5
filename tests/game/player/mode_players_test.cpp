// The mode controllers on the shipped prefabs: the timed and limited budgets with their die
// counter, the wall-to-wall side, holding to charge, and the flappy push and perfect flag.
// Real physics and real frames (1/60 s each) throughout.
#include <gtest/gtest.h>

#include "field/BasketScript.h"
#include "field/CollisionTrigger.h"
#include "platform/physics/Collider2D.h"
#include "platform/time/Time.h"
#include "player/FlappyPlayer.h"
#include "player/HoldPlayer.h"
#include "player/LimitPlayer.h"
#include "player/TimePlayer.h"
#include "player/WallToWall.h"
#include "player_test_support.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

class ModePlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeManager();
    // The shipped templates at their player types, as in the game's player manager.
    const std::pair<PlayerType, const char*> modes[] = {{PlayerType::TimePlayer, "TimePlayer"},
                                                        {PlayerType::LimitPlayer, "LimitPlayer"},
                                                        {PlayerType::WallToWall, "WallToWall"},
                                                        {PlayerType::HoldPlayer, "HoldPlayer"},
                                                        {PlayerType::FlappyPlayer, "FlappyPlayer"}};
    for (auto [type, name] : modes) {
      GameObject* templ = LoadPrefab(std::string("prefabs/player/") + name);
      ASSERT_TRUE(templ) << name;
      pm->playerTypes[static_cast<size_t>(type)] = templ->GetComponent<BasePlayer>();
    }
    EventManager& ev = EventManager::Instance();
    ev.onNoMoreTaps.Add([this] { ++noMoreTaps; });
    ev.onTimePlayerTime.Add([this](float t) {
      ++counterEvents;
      lastCounter = t;
    });
  }

  // Starts a run of that type (as the level test scene does) and forgets what it raised.
  template <class T>
  T* Start(PlayerType type) {
    LevelLoaderManager::currentLevel = Level(type);
    pm->OnStartGame(LevelLoaderManager::currentLevel, false);
    n = {};
    noMoreTaps = counterEvents = 0;
    T* c = dynamic_cast<T*>(pm->currentPlayer.get());
    EXPECT_TRUE(c) << ToString(type);
    return c;
  }
  Rigidbody2D* Body() const { return pm->currentPlayer->rb.get(); }
  // Frames until the predicate holds, at most `limit`; the count, or -1.
  template <class F>
  int FramesUntil(F done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }

  int noMoreTaps = 0, counterEvents = 0;
  float lastCounter = -1;
};

// ---- timed ----

TEST_F(ModePlayerTest, TimedClockRunsDownOutsideIdleAndAPassRefillsIt) {
  auto* t = Start<TimePlayer>(PlayerType::TimePlayer);
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->currentTime, t->startTime);
  Frames(60);
  EXPECT_NEAR(t->currentTime, t->startTime - 1, 1e-3);
  EXPECT_EQ(counterEvents, 60);  // every frame, to the in-game page
  EXPECT_NEAR(lastCounter, t->currentTime, 1e-6);
  // A pass with half a second left fills the time and the bar again.
  t->currentTime = 0.5f;
  EventManager::Instance().SendPlayerPerfect(false);
  EXPECT_FLOAT_EQ(t->currentTime, t->startTime);
  EXPECT_FLOAT_EQ(t->currentMaxTime, t->startTime);
  // Idle (after a continue): the time stands still and is still reported every frame.
  t->EnterIdleState();
  float frozen = t->currentTime;
  counterEvents = 0;
  Frames(90);
  EXPECT_FLOAT_EQ(t->currentTime, frozen);
  EXPECT_EQ(counterEvents, 90);
  EXPECT_FLOAT_EQ(lastCounter, frozen);
  // Leaving idle jumps once and does not refill the time.
  t->ExitIdleState();
  EXPECT_EQ(n.jumps, 1);
  EXPECT_FLOAT_EQ(t->currentTime, frozen);
}

TEST_F(ModePlayerTest, TimedOutTheDieCounterStartsByItselfAndEndsTheRunOnce) {
  auto* t = Start<TimePlayer>(PlayerType::TimePlayer);
  ASSERT_TRUE(t);
  Body()->gravityScale = 0;  // the ball hangs in the air: only the counter can end the run
  Body()->SetVelocity({0, 0});
  int out = FramesUntil([&] { return t->currentTime == 0; }, 60 * 20);
  ASSERT_GT(out, 0);
  EXPECT_TRUE(t->startDieConterStarted);
  EXPECT_TRUE(t->isTimerActivated);
  // The first refused tap raises the notice's event; the counter keeps its count.
  Frames(30);
  float counted = t->dieCounter;
  t->OnTap();
  EXPECT_EQ(noMoreTaps, 1);
  EXPECT_EQ(n.jumps, 0);
  EXPECT_FLOAT_EQ(t->dieCounter, counted);
  // The death comes on the first frame after the count passes the grace time, and only once.
  int died = FramesUntil([&] { return n.deaths > 0; }, 60 * 20);
  ASSERT_GT(died, 0);
  EXPECT_NEAR((30 + died) / 60.0f, t->automaticDeathTime, 2.5f / 60);
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  EXPECT_FALSE(t->isTimerActivated);
  Frames(60 * 6);
  EXPECT_EQ(n.deaths, 1);
}

TEST_F(ModePlayerTest, BudgetDeathsAreNeverDoubled) {
  // The course kills the ball during the grace time: the counter adds no second death.
  struct Case {
    PlayerType type;
  } cases[] = {{PlayerType::TimePlayer}, {PlayerType::LimitPlayer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    auto* b = Start<BudgetPlayer>(c.type);
    ASSERT_TRUE(b);
    if (auto* t = dynamic_cast<TimePlayer*>(b)) t->currentTime = 0;
    if (auto* l = dynamic_cast<LimitPlayer*>(b)) l->currentTries = 0;
    b->OnTap();  // refused; the counter runs
    Frames(2);
    ASSERT_TRUE(b->isTimerActivated);
    EventManager::Instance().SendPlayerDeathEvent();  // an obstacle
    Frames(static_cast<int>(b->automaticDeathTime * 60) + 30);
    EXPECT_EQ(n.deaths, 1);
  }
}

// ---- limited ----

TEST_F(ModePlayerTest, LimitedFirstTapIsSwallowedAndPassesAddTaps) {
  auto* l = Start<LimitPlayer>(PlayerType::LimitPlayer);
  ASSERT_TRUE(l);
  // The opening tap of the run came after the activation: it was the swallowed one.
  EXPECT_FALSE(l->firstTap);
  EXPECT_EQ(l->currentTries, l->maxTries);
  EXPECT_EQ(pm->GetCurrentTries(), l->maxTries);
  Tap();
  EXPECT_EQ(l->currentTries, l->maxTries - 1);
  EXPECT_EQ(n.jumps, 1);
  EXPECT_FLOAT_EQ(lastCounter, static_cast<float>(l->maxTries - 1));
  struct Case {
    bool perfect;
    int added;
  } cases[] = {{true, l->swishTries}, {false, l->maxTries}};
  for (const Case& c : cases) {
    int before = l->currentTries;
    EventManager::Instance().SendPlayerPerfect(c.perfect);
    EXPECT_EQ(l->currentTries, before + c.added) << c.perfect;
    EXPECT_FLOAT_EQ(lastCounter, static_cast<float>(l->currentTries));
  }
  // Leaving the idle state after a continue fills the taps again, and that tap is the one
  // swallowed after the continue's activation.
  pm->ResetPlayerFromCheckpoint();
  EXPECT_TRUE(l->firstTap);
  n = {};
  pm->ExitIdleState();
  EXPECT_EQ(l->currentTries, l->maxTries);
  EXPECT_EQ(n.jumps, 0);
  Tap();
  EXPECT_EQ(n.jumps, 1);
}

TEST_F(ModePlayerTest, LimitedOutOfTapsGivesTheFullGraceOnceEachRun) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto* l = Start<LimitPlayer>(PlayerType::LimitPlayer);
    ASSERT_TRUE(l);
    Body()->gravityScale = 0;
    for (int i = 0; i < l->maxTries; ++i) {
      Frames(10);
      Tap();
    }
    EXPECT_EQ(l->currentTries, 0);
    EXPECT_EQ(n.jumps, l->maxTries);
    EXPECT_FALSE(l->isTimerActivated);  // nothing refused yet
    Body()->gravityScale = 0;
    Body()->SetVelocity({0, 0});
    Tap();  // refused: the notice's event and the counter
    EXPECT_EQ(noMoreTaps, 1);
    EXPECT_TRUE(l->isTimerActivated);
    Frames(60);
    float counted = l->dieCounter;
    Tap();  // refused again: the counter goes on from where it was
    EXPECT_EQ(noMoreTaps, 2);
    EXPECT_GE(l->dieCounter, counted);
    EXPECT_EQ(n.jumps, l->maxTries);
    int died = FramesUntil([&] { return n.deaths > 0; }, 60 * 20);
    ASSERT_GT(died, 0);
    EXPECT_NEAR((62 + died) / 60.0f, l->automaticDeathTime, 3.5f / 60);
  }
}

TEST_F(ModePlayerTest, LimitedPassInTheGraceTimeRescuesTheBall) {
  auto* l = Start<LimitPlayer>(PlayerType::LimitPlayer);
  ASSERT_TRUE(l);
  Body()->gravityScale = 0;
  l->currentTries = 0;
  l->OnTap();
  ASSERT_TRUE(l->isTimerActivated);
  Frames(30);
  EventManager::Instance().SendPlayerPerfect(false);
  EXPECT_FALSE(l->isTimerActivated);
  Frames(static_cast<int>(l->automaticDeathTime * 60) + 30);
  EXPECT_EQ(n.deaths, 0);
  Tap();
  EXPECT_EQ(n.jumps, 1);
}

// ---- wall to wall ----

TEST_F(ModePlayerTest, WallToWallKeepsItsSideUntilAWallTurnsIt) {
  auto* w = Start<WallToWall>(PlayerType::WallToWall);
  ASSERT_TRUE(w);
  int side = w->modifier;
  Frames(20);
  Tap();
  EXPECT_EQ(w->modifier, side);
  EXPECT_GT(Body()->velocity().x * static_cast<float>(side), 0);
  Frames(10);
  Tap();
  EXPECT_GT(Body()->velocity().x * static_cast<float>(side), 0);
  EXPECT_EQ(n.jumps, 2);
  // A wall hit: the ball went into it, so the side turns back across the course.
  struct Case {
    float lastX, nowX;
    int side;
  } cases[] = {{-3.0f, -3.4f, 1}, {3.0f, 3.4f, -1}, {3.4f, 3.4f, -1}, {-3.4f, -3.4f, 1}};
  for (const Case& c : cases) {
    Body()->SetPosition({c.nowX, -2});
    w->lastPosition = {c.lastX, -2};
    EventManager::Instance().SendOnPlayerHitWall();
    EXPECT_EQ(w->modifier, c.side) << c.lastX << " -> " << c.nowX;
    w->OnTap();
    EXPECT_GT(Body()->velocity().x * static_cast<float>(c.side), 0);
  }
  // Pooled, it no longer listens to walls.
  pm->OnStartGame(Level(PlayerType::Default01), false);
  int before = w->modifier;
  w->lastPosition = {0, 0};
  EventManager::Instance().SendOnPlayerHitWall();
  EXPECT_EQ(w->modifier, before);
}

// ---- hold ----

TEST_F(ModePlayerTest, HoldLiftsByHowLongTheFingerRestedUpToTheLongestHold) {
  auto* h = Start<HoldPlayer>(PlayerType::HoldPlayer);
  ASSERT_TRUE(h);
  const int maxFrames = static_cast<int>(h->maxMupltiplier * 60);
  struct Case {
    int restingFrames;
    float seconds;  // the hold that counts
  } cases[] = {{0, 0}, {12, 0.2f}, {maxFrames, h->maxMupltiplier}, {2 * maxFrames, h->maxMupltiplier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restingFrames);
    Frames(30);
    n = {};
    Input::PointerDown(0, {375, 667});
    Frames(1);  // began: nothing yet
    EXPECT_EQ(n.jumps, 0);
    Frames(c.restingFrames);
    EXPECT_EQ(n.jumps, 0);
    Input::PointerUp(0, {375, 667});
    Frames(1);  // lifted: the jump, from a standing start
    ASSERT_EQ(n.jumps, 1);
    EXPECT_NEAR(Body()->velocity().y, h->pushForce * c.seconds / Body()->mass, 1e-3);
    EXPECT_NEAR(std::abs(Body()->velocity().x), h->degree / Body()->mass, 0.05f);
    EXPECT_FLOAT_EQ(h->currentHoldTime, 0);
  }
}

TEST_F(ModePlayerTest, HoldASecondFingerStopsTheCountAndTheRelease) {
  auto* h = Start<HoldPlayer>(PlayerType::HoldPlayer);
  ASSERT_TRUE(h);
  Input::PointerDown(0, {375, 667});
  Frames(11);  // ten resting frames
  float held = h->currentHoldTime;
  EXPECT_NEAR(held, 10 / 60.0f, 1e-4);
  Input::PointerDown(1, {100, 100});
  Frames(20);
  EXPECT_FLOAT_EQ(h->currentHoldTime, held);
  Input::PointerUp(0, {375, 667});
  Frames(2);
  EXPECT_EQ(n.jumps, 0);  // the release did not count with two fingers down
  Input::PointerUp(1, {100, 100});
  Frames(2);
  EXPECT_EQ(n.jumps, 1);  // the last finger's release does
}

// ---- flappy ----

TEST_F(ModePlayerTest, FlappyPushesStraightUpWhateverItsSideSettings) {
  auto* f = Start<FlappyPlayer>(PlayerType::FlappyPlayer);
  ASSERT_TRUE(f);
  // The flappy start position, not the default one.
  EXPECT_NEAR(f->transform()->position().x, pm->flappyStartPos.x, 0.05f);
  struct Case {
    float degree;
    bool normalTap;
  } cases[] = {{45, true}, {3.5f, false}, {0, true}};
  for (const Case& c : cases) {
    f->degree = c.degree;
    f->normalTap = c.normalTap;
    Body()->SetVelocity({4, -6});
    f->OnTap();
    EXPECT_FLOAT_EQ(Body()->velocity().x, 0);
    EXPECT_NEAR(Body()->velocity().y, f->pushForce / Body()->mass, 1e-3);
  }
}

TEST_F(ModePlayerTest, FlappyPerfectIsWhereTheLastTapWasMade) {
  auto* f = Start<FlappyPlayer>(PlayerType::FlappyPlayer);
  ASSERT_TRUE(f);
  auto* trigger = f->GetComponent<CollisionTrigger>();
  ASSERT_TRUE(trigger);
  GameObject* zoneObject = scene->CreateGameObject("Zone");
  zoneObject->tag = "ThreePointLimit";
  auto* zone = zoneObject->AddComponent<BoxCollider2D>();
  zone->SetIsTrigger(true);
  // A basket that the ball passes by hand, after each tap.
  GameObject* hoop = scene->CreateGameObject("Hoop");
  auto* basket = hoop->AddComponent<BasketScript>();
  auto pass = [&] {
    hoop->SetActive(true);
    basket->Perfect = true;  // no rim touched
    basket->Pass();
    return n.lastPerfect;
  };
  // Activation counts the ball inside a zone until it is seen leaving one.
  EXPECT_TRUE(f->isInsideCircle);
  f->OnTap();
  EXPECT_EQ(pass(), 0);
  trigger->OnTriggerExit2D(zone);
  EXPECT_FALSE(f->isInsideCircle);
  EXPECT_EQ(n.threeLimit, 0);  // the flappy mode sends no three-point event
  f->OnTap();
  EXPECT_EQ(pass(), 1);
  EXPECT_EQ(n.lastCoin, 2);
  // A tap inside a zone spoils the next pass even when the ball has left the zone since.
  trigger->OnTriggerEnter2D(zone);
  EXPECT_TRUE(f->isInsideCircle);
  f->OnTap();
  trigger->OnTriggerExit2D(zone);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(n.lastCoin, 1);
  f->OnTap();  // made outside again
  EXPECT_EQ(pass(), 1);
}

}  // namespace
}  // namespace zorbly
