// The controllers a scene places by template (prefabs/player/other/): each one run through the
// player manager as a run would, with real physics, on the shipped templates.
#include <gtest/gtest.h>

#include <cmath>

#include "app/CommandLine.h"
#include "menus/UIManager.h"
#include "player/other/Boomerang.h"
#include "player/other/ControllerTemplates.h"
#include "player/other/DoublePairs.h"
#include "player/other/Egyptian.h"
#include "player/other/FlipFlopPlayer.h"
#include "player/other/ReversePlayer.h"
#include "player/other/SpinAround.h"
#include "player_test_support.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

class OtherControllerTest : public PlayerTest {
 protected:
  // A manager over the shipped default templates with NAME placed at Default01, and a run
  // started on it (the first run since the scene started: the opening tap comes after the
  // activation).
  template <class T>
  T* Start(const std::string& name) {
    MakeManager();
    std::string why;
    EXPECT_TRUE(PlaceOtherController(*pm, PlayerType::Default01, PlayerVisuals::OneBall, name, why)) << why;
    pm->OnStartGame(Level(PlayerType::Default01), false);
    n = {};
    T* c = dynamic_cast<T*>(pm->currentPlayer.get());
    EXPECT_TRUE(c) << name;
    return c;
  }
  Rigidbody2D* Body() const { return pm->currentPlayer->rb.get(); }
  Vector2 BallPos() const { return Vector2(pm->currentPlayer->transform()->position()); }
  float Angle() const { return Body()->rotation(); }
  Vector2 Velocity() const { return Body()->velocity(); }
  void Down() {
    Input::PointerDown(0, {375, 667});
    Frames(1);
  }
  void Up() {
    Input::PointerUp(0, {375, 667});
    Frames(1);
  }
};

TEST_F(OtherControllerTest, BoomerangTapsStopAndRestartTheSpinAndAlwaysPushUp) {
  auto* b = Start<Boomerang>("Boomerang");
  ASSERT_TRUE(b);
  // The run's opening tap came after the activation, which had started the spin: it stopped it.
  EXPECT_FALSE(b->isSpinning);
  EXPECT_EQ(b->currentRotSpeed, 0);
  b->ActivatePlayer();
  ASSERT_TRUE(b->isSpinning);
  struct Step {
    bool spinning;
    float speed;
  } const steps[] = {{false, 0}, {true, b->rotateSpeed}, {false, 0}};
  for (const Step& s : steps) {
    Frames(5);
    Tap();
    EXPECT_EQ(b->isSpinning, s.spinning);
    EXPECT_EQ(b->currentRotSpeed, s.speed);
    // Straight up, whatever the spin.
    EXPECT_NEAR(Velocity().x, 0, 1e-4);
    EXPECT_GT(Velocity().y, 0);
    float before = Angle();
    Frames(6);
    if (s.spinning) EXPECT_NEAR(Angle() - before, s.speed * 6 / 60, 1.0f);
    else EXPECT_NEAR(Angle(), before, 1e-3);
  }
  EXPECT_EQ(n.jumps, 3);
  // The speed cap is the constant 20 in every direction.
  Body()->SetVelocity({30, -30});
  Frames(1);
  EXPECT_LE(Velocity().magnitude(), Boomerang::kMaxSpeed + 0.5f);
}

TEST_F(OtherControllerTest, EgyptianTiltHaltsJustInsideEitherLimitAndATapSwingsItBack) {
  auto* e = Start<Egyptian>("Egyptian");
  ASSERT_TRUE(e);
  e->minAngle = -30;
  e->maxAngle = 30;
  e->rotateSpeed = 120;
  // Activation halts the tilt, uprights the body and sets the fall; the tap that follows it
  // starts the tilt and reverses it.
  e->ActivatePlayer();
  EXPECT_TRUE(e->stopRot);
  EXPECT_NEAR(Velocity().y, -e->fallSpeed, 1e-4);
  struct Swing {
    float speedAfterTap, stopsAt;
  } const swings[] = {{-120, -29.99f}, {120, 29.99f}, {-120, -29.99f}};
  for (const Swing& s : swings) {
    e->OnTap();
    EXPECT_FALSE(e->stopRot);
    EXPECT_EQ(e->rotateSpeed, s.speedAfterTap);
    float before = Angle();
    Frames(3);
    EXPECT_EQ(Angle() < before, s.speedAfterTap < 0) << "turns towards the limit";
    Frames(60);  // 60° at most in half a second: the limit is reached
    EXPECT_TRUE(e->stopRot);
    EXPECT_NEAR(Angle(), s.stopsAt, 1e-3);
    Frames(10);
    EXPECT_NEAR(Angle(), s.stopsAt, 1e-3) << "halted";
  }
  // Gravity off, a constant fall, and taps raise no events.
  EXPECT_EQ(Body()->gravityScale, 0);
  EXPECT_NEAR(Velocity().y, -e->fallSpeed, 1e-3);
  EXPECT_EQ(n.jumps, 0);
}

TEST_F(OtherControllerTest, FlipFlopLeavesTheIdleStateTurningTheWayItTurnedBefore) {
  auto* f = Start<FlipFlopPlayer>("FlipFlopPlayer");
  ASSERT_TRUE(f);
  for (float speed : {200.f, -200.f}) {
    f->rotateSpeed = speed;
    f->EnterIdleState();
    EXPECT_TRUE(f->inIdleState);
    // Idle: taps do nothing, the body does not turn, and activation does not end it.
    int jumps = n.jumps;
    Tap();
    f->ActivatePlayer();
    float before = Angle();
    Frames(5);
    EXPECT_TRUE(f->inIdleState);
    EXPECT_EQ(n.jumps, jumps);
    EXPECT_EQ(f->rotateSpeed, speed);
    EXPECT_NEAR(Angle(), before, 1e-3);

    f->ExitIdleState();
    EXPECT_FALSE(f->inIdleState);
    EXPECT_EQ(f->rotateSpeed, speed) << "the two reversals cancel";
    EXPECT_NEAR(Velocity().y, f->continuePushForce / Body()->mass, 1e-3);
    EXPECT_EQ(n.jumps, jumps + 1);
    before = Angle();
    Frames(6);
    EXPECT_EQ(Angle() > before, speed > 0);
    // A plain tap reverses the turning and stops the ball before its push.
    f->OnTap();
    EXPECT_EQ(f->rotateSpeed, -speed);
    EXPECT_NEAR(Velocity().y, f->pushForce / Body()->mass, 1e-3);
  }
}

TEST_F(OtherControllerTest, ReverseFloatsUpAndATapPushesItDownWithoutAJump) {
  auto* r = Start<ReversePlayer>("ReversePlayer");
  ASSERT_TRUE(r);
  EXPECT_EQ(Body()->gravityScale, ReversePlayer::kGravityScale);
  Body()->SetVelocity({0, 0});
  float y = BallPos().y;
  Frames(10);
  EXPECT_GT(BallPos().y, y) << "gravity pulls it up";
  // Taps are read against its own dead flag, not the manager's.
  PlayerManager::isPlayerDead = true;
  Tap();
  EXPECT_LT(Velocity().y, -r->pushForce / Body()->mass + 0.5f);
  EXPECT_EQ(n.jumps, 0) << "no jump event, so no jump sound";
  r->isPlayerDead = true;
  Body()->SetVelocity({0, 0});
  Tap();
  EXPECT_GE(Velocity().y, 0);
  // The visual spins about its own centre; the body does not.
  r->isPlayerDead = false;
  float visualBefore = r->visual->transform()->localRotation();
  Frames(6);
  EXPECT_NEAR(r->visual->transform()->localRotation() - visualBefore, r->rotateSpeed * 6 / 60, 0.5f);
  EXPECT_NEAR(Angle(), 0, 1e-3);
}

TEST_F(OtherControllerTest, SpinAroundTurnsClockwiseWhileHeldAndBackTheMomentItIsLifted) {
  auto* s = Start<SpinAround>("SpinAround");
  ASSERT_TRUE(s);
  EXPECT_NEAR(Velocity().y, s->moveSpeed, 1e-3);
  struct Phase {
    bool down;   // finger down for the phase, else lifted
    int sign;    // the way the body turns: +1 anticlockwise
  } const phases[] = {{false, +1}, {true, -1}, {false, +1}, {true, -1}};
  for (const Phase& p : phases) {
    if (p.down) Down();
    else if (s->isHolding) Up();
    EXPECT_EQ(s->isHolding, p.down);
    float before = Angle();
    Frames(4);  // a resting finger changes nothing
    EXPECT_EQ(s->isHolding, p.down);
    float speed = p.down ? s->releaseSpinSpeed : s->holdSpinSpeed;
    EXPECT_NEAR(Angle() - before, p.sign * speed * 4 / 60, 1.0f);
  }
  Up();
  EXPECT_EQ(n.jumps, 0) << "taps raise no events";
}

TEST_F(OtherControllerTest, DoublePairsTurnsAPairVisualAndWorksWithoutOne) {
  auto* d = Start<DoublePairs>("DoublePairs");
  ASSERT_TRUE(d);
  // With the template's pair visual, the halves turn each at its speed.
  ASSERT_TRUE(d->pairVisual);
  float left = d->pairVisual->leftTr->localRotation(), right = d->pairVisual->rightRt->localRotation();
  Frames(6);
  EXPECT_NEAR(d->pairVisual->leftTr->localRotation() - left, d->leftRotateSpeed * 6 / 60, 0.5f);
  EXPECT_NEAR(d->pairVisual->rightRt->localRotation() - right, d->rightRotateSpeed * 6 / 60, 0.5f);

  // A plain visual: nothing turns and the controller plays on.
  GameObject* plain = LoadPrefab("prefabs/player/DefaultVisual");
  ASSERT_TRUE(plain);
  BaseVisualPlayer* look = scene->Instantiate(*plain)->GetComponent<BaseVisualPlayer>();
  d->DetachVisual();
  d->AttachVisual(look);
  d->ActivatePlayer();
  EXPECT_FALSE(d->pairVisual);
  std::vector<float> before;
  for (Transform* t : look->GetComponentsInChildren<Transform>()) before.push_back(t->localRotation());
  Frames(5);
  Tap();
  size_t i = 0;
  for (Transform* t : look->GetComponentsInChildren<Transform>()) EXPECT_EQ(t->localRotation(), before[i++]);
  EXPECT_NEAR(Velocity().x, 0, 1e-4);
  EXPECT_GT(Velocity().y, d->pushForce / Body()->mass - 0.5f);
  EXPECT_EQ(n.jumps, 1);
  // Its idle state stops the ball but keeps taps working; leaving it does not tap.
  d->EnterIdleState();
  EXPECT_EQ(Body()->gravityScale, 0);
  Tap();
  EXPECT_EQ(n.jumps, 2);
  d->ExitIdleState();
  EXPECT_EQ(Body()->gravityScale, d->ingameGravityScale);
  EXPECT_EQ(n.jumps, 2);
}

// The four without an idle state of their own are held after a continue: still, upright, taps
// waiting, until ExitIdleState resumes play.
TEST_F(OtherControllerTest, ControllersWithoutAnIdleStateHoldTheBallUntilPlayResumes) {
  struct Case {
    const char* name;
    float playGravity;  // < -90: the template's own
  } const cases[] = {{"Boomerang", 2.2f}, {"Egyptian", 0}, {"ReversePlayer", -1}, {"SpinAround", -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start<BasePlayer>(c.name);
    BasePlayer* p = pm->currentPlayer.get();
    ASSERT_TRUE(p);
    Frames(20);
    float templateGravity = Body()->gravityScale;
    pm->ResetPlayerFromCheckpoint();  // activation, then the idle request
    EXPECT_EQ(Velocity().magnitude(), 0);
    EXPECT_EQ(Body()->gravityScale, 0);
    EXPECT_NEAR(Angle(), 0, 1e-3);
    Vector2 at = BallPos();
    Tap();
    Down();
    Up();
    Frames(20);
    EXPECT_NEAR((BallPos() - at).magnitude(), 0, 1e-3) << "held where it is";
    EXPECT_NEAR(Angle(), 0, 1e-3) << "and not turned";
    pm->ExitIdleState();
    EXPECT_EQ(Body()->gravityScale, c.playGravity < -90 ? templateGravity : c.playGravity);
    Frames(20);
    EXPECT_GT((BallPos() - at).magnitude() + std::abs(Angle()), 0.05f) << "plays again";
  }
}

// On the main page the hold keeps the ball still and the page's taps out, and the run started
// from there still gets its opening tap.
TEST_F(OtherControllerTest, OnTheMainPageTheBallWaitsStillAndTheRunStartsWithItsOpeningTap) {
  for (const char* name : {"ReversePlayer", "Boomerang", "SpinAround"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    UIManager* ui = scene->CreateGameObject("UI")->AddComponent<UIManager>();
    ui->currentPageIndex = static_cast<int>(MenuPages::MainPage);
    MakeManager();
    std::string why;
    ASSERT_TRUE(PlaceOtherController(*pm, PlayerType::Default01, PlayerVisuals::OneBall, name, why)) << why;
    pm->AttachVisualFromMainPage(Level(PlayerType::Default01));
    ASSERT_TRUE(pm->currentPlayer);
    Frames(2);
    Vector2 at = BallPos();
    float angle = Angle(), visualAngle = pm->currentPlayer->visual->transform()->localRotation();
    Tap();
    Down();
    Frames(20);
    Up();
    EXPECT_NEAR((BallPos() - at).magnitude(), 0, 1e-3);
    EXPECT_NEAR(Angle(), angle, 1e-3);
    EXPECT_NEAR(pm->currentPlayer->visual->transform()->localRotation(), visualAngle, 1e-3);

    ui->currentPageIndex = static_cast<int>(MenuPages::MainPage) + 1;
    pm->OnStartGame(Level(PlayerType::Default01), true);
    Frames(20);
    EXPECT_GT((BallPos() - at).magnitude(), 0.3f) << "the ball plays";
    if (auto* r = dynamic_cast<ReversePlayer*>(pm->currentPlayer.get())) {
      EXPECT_FALSE(r->isPlayerDead);
      EXPECT_LT(BallPos().y, at.y) << "the opening tap pushed it down";
    }
    if (dynamic_cast<Boomerang*>(pm->currentPlayer.get())) EXPECT_EQ(n.jumps, 1) << "the opening tap reached it";
  }
}

// Death and finish as each controller handles them, and unsubscribing removes both handlers.
TEST_F(OtherControllerTest, DeathAndFinishStopTheBallByEachControllersRule) {
  struct Case {
    const char* name;
    bool finishStops;  // ReversePlayer does not listen for the finish
  } const cases[] = {{"Boomerang", true},      {"DoublePairs", true},   {"Egyptian", true},
                     {"FlipFlopPlayer", true}, {"ReversePlayer", false}, {"SpinAround", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int event = 0; event < 3; ++event) {  // death, finish, death after unsubscribing
      TearDown();
      SetUp();
      Start<BasePlayer>(c.name);
      Frames(10);
      ASSERT_GT(Velocity().magnitude(), 0.1f) << "moving before the event";
      if (event == 2) pm->currentPlayer->UnregisterToEvents();
      if (event == 1) EventManager::Instance().SendOnFinishLevelEvent();
      else EventManager::Instance().SendPlayerDeathEvent();
      bool stops = event == 0 || (event == 1 && c.finishStops);
      EXPECT_EQ(Velocity().magnitude() == 0, stops) << "event " << event;
      // Only a death handled by the controller plays the death animation.
      EXPECT_EQ(FirstBall()->ball->activeSelf(), event != 0) << "event " << event;
      if (auto* r = dynamic_cast<ReversePlayer*>(pm->currentPlayer.get())) EXPECT_EQ(r->isPlayerDead, event == 0);
    }
  }
}

TEST_F(OtherControllerTest, AnUnknownTemplateNameIsRefusedAndChangesNothing) {
  MakeManager();
  BasePlayer* before = pm->playerTypes[0].get();
  std::string why;
  EXPECT_FALSE(PlaceOtherController(*pm, PlayerType::Default01, PlayerVisuals::OneBall, "Bouncy", why));
  EXPECT_NE(why.find("Bouncy"), std::string::npos);
  EXPECT_NE(why.find("SpinAround"), std::string::npos) << "names the templates there are: " << why;
  EXPECT_EQ(pm->playerTypes[0].get(), before);
  std::vector<std::string> names = OtherControllerNames();
  EXPECT_EQ(names, (std::vector<std::string>{"Boomerang", "DoublePairs", "Egyptian", "FlipFlopPlayer",
                                             "ReversePlayer", "SpinAround"}));
}

TEST(OtherControllerOptions, ControllerNeedsTheLevelTestSceneAndAPlainName) {
  CommandLine ok = ParseCommandLine({"--scene", "level_test", "--controller", "Egyptian"});
  ASSERT_EQ(ok.action, CommandLine::Action::Run) << ok.error;
  EXPECT_EQ(ok.options.controller, "Egyptian");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--controller", "Egyptian"}, {"--scene", "level_test", "--controller", "../x"},
        {"--scene", "level_test", "--controller"}}) {
    CommandLine bad = ParseCommandLine(args);
    EXPECT_EQ(bad.action, CommandLine::Action::Error) << args.back();
    EXPECT_NE(bad.error.find("--controller"), std::string::npos) << bad.error;
  }
}

}  // namespace
}  // namespace zorbly
