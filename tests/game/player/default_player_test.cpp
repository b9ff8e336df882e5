// The default controller and visual: what a tap does, when taps are read, the idle state, the
// speed caps, death and finish, and the skin on the visual. Real physics throughout.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/anim/Animation.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "player_test_support.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

class DefaultPlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeManager();
    pm->OnStartGame(Level(PlayerType::Default01), false);
    n = {};
  }
  Rigidbody2D* Body() const { return Ctrl()->rb.get(); }
};

TEST_F(DefaultPlayerTest, ATapLiftsTheBallClearlyAndPushesItSideways) {
  // Let the opening jump play out, then tap once the ball falls and measure one arc.
  Frames(60);
  Vector2 from = BallPos();
  Tap();
  float top = from.y;
  float apexX = from.x;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    if (BallPos().y > top) {
      top = BallPos().y;
      apexX = BallPos().x;
    }
  }
  float rise = top - from.y;
  float side = std::abs(apexX - from.x);
  EXPECT_GE(rise, 2.0f);
  EXPECT_LE(rise, 3.0f);
  EXPECT_GE(side, 1.4f);
  EXPECT_LE(side, 2.2f);
  EXPECT_EQ(n.jumps, 1);
}

TEST_F(DefaultPlayerTest, TapsAlternateSidesAndZeroTheMotion) {
  // The opening tap pushed left (modifier 1 -> -1); the next goes right, then left again.
  EXPECT_EQ(Ctrl()->modifier, -1);
  Frames(20);
  Tap();
  EXPECT_EQ(Ctrl()->modifier, 1);
  EXPECT_GT(Body()->velocity().x, 0);
  Ctrl()->OnTap();
  EXPECT_EQ(Ctrl()->modifier, -1);
  // The velocity is replaced, not added to: exactly one impulse over the mass.
  EXPECT_NEAR(Body()->velocity().x, -Ctrl()->degree / Body()->mass, 1e-3);
  EXPECT_NEAR(Body()->velocity().y, Ctrl()->pushForce / Body()->mass, 1e-3);
}

TEST_F(DefaultPlayerTest, AgainstTheMotionWhenNotAlternating) {
  Ctrl()->normalTap = false;
  struct Case {
    float lastX, nowX;
    int side;
  } cases[] = {{0.5f, 0, 1}, {-0.5f, 0, -1}, {0, 0, -1}};  // moved left, moved right, not moved
  for (const Case& c : cases) {
    Body()->SetPosition({c.nowX, -2});
    Ctrl()->lastPosition = {c.lastX, -2};
    Ctrl()->OnTap();
    EXPECT_EQ(Ctrl()->modifier, c.side) << c.lastX;
  }
}

TEST_F(DefaultPlayerTest, OnlyASingleFreshTouchTaps) {
  Input::PointerDown(1, {100, 100});  // a finger that comes to rest on the screen: one tap
  Frames(2);
  EXPECT_EQ(n.jumps, 1);
  Input::PointerDown(0, {375, 667});  // begins while the other rests: ignored
  Frames(2);
  EXPECT_EQ(n.jumps, 1);
  Input::PointerUp(0, {375, 667});
  Input::PointerUp(1, {100, 100});
  Frames(2);
  // A touch held down taps once, on its first frame only.
  Input::PointerDown(0, {375, 667});
  Frames(5);
  EXPECT_EQ(n.jumps, 2);
  Input::PointerUp(0, {375, 667});
  Frames(1);
  // Nothing while the ball is dead.
  PlayerManager::isPlayerDead = true;
  Tap();
  EXPECT_EQ(n.jumps, 2);
}

TEST_F(DefaultPlayerTest, IdleTapsDoNothingButTheCantJumpNotice) {
  Ctrl()->EnterIdleState();
  ASSERT_TRUE(Ctrl()->inIdleState);
  EXPECT_FLOAT_EQ(Body()->gravityScale, 0);
  Ctrl()->canScore = true;
  Ctrl()->canJump = false;
  Ctrl()->OnTap();
  EXPECT_EQ(n.jumps, 0);
  EXPECT_TRUE(Ctrl()->canScore);
  EXPECT_EQ(n.cantJump, 0);  // not the three-point mode
  LevelLoaderManager::currentLevel = Level(PlayerType::ThreePointLimit);
  scene->buildIndex = 1;
  Ctrl()->OnTap();
  EXPECT_EQ(n.cantJump, 1);
  EXPECT_EQ(n.jumps, 0);
  Ctrl()->ExitIdleState();
  EXPECT_EQ(n.jumps, 1);  // leaving idle always jumps once
  EXPECT_FALSE(Ctrl()->canScore);
  EXPECT_FLOAT_EQ(Body()->gravityScale, Ctrl()->ingameGravityScale);
}

TEST_F(DefaultPlayerTest, ThreePointZoneMakesTheNextTapUnscorable) {
  // The subscription to the zone event depends on the mode at registration.
  scene->buildIndex = 1;
  LevelLoaderManager::currentLevel = Level(PlayerType::ThreePointLimit);
  pm->OnStartGame(Level(PlayerType::ThreePointLimit), false);
  EventManager::Instance().SendOnThreePointLimit(true);
  EXPECT_FALSE(Ctrl()->canJump);
  n = {};
  Ctrl()->OnTap();
  EXPECT_EQ(n.jumps, 1);  // it still jumps
  EXPECT_FALSE(Ctrl()->canScore);
  EXPECT_EQ(n.cantJump, 1);
  EventManager::Instance().SendOnThreePointLimit(false);
  Ctrl()->OnTap();
  EXPECT_TRUE(Ctrl()->canScore);
  // A default controller outside that mode ignores the zones.
  LevelLoaderManager::currentLevel = Level(PlayerType::Default01);
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EventManager::Instance().SendOnThreePointLimit(true);
  EXPECT_TRUE(Ctrl()->canJump);
}

TEST_F(DefaultPlayerTest, SpeedIsCappedAlongTheMotion) {
  Body()->gravityScale = 0;
  Body()->SetVelocity({30, -40});  // 50 units/s, diagonal
  Body()->SetAngularVelocity(500);
  Frames(1);
  Vector2 v = Body()->velocity();
  EXPECT_NEAR(v.magnitude(), Ctrl()->gravityMaxSpeed, 0.05f);
  EXPECT_NEAR(v.x / v.y, 30.f / -40.f, 1e-3);
  EXPECT_LE(std::abs(Body()->angularVelocity()), Ctrl()->angularMaxSpeed + 1e-3);
}

TEST_F(DefaultPlayerTest, DeathHidesTheBallAndFinishLeavesItVisible) {
  Ball* b = FirstBall();
  ASSERT_TRUE(b);
  EventManager::Instance().SendOnFinishLevelEvent();
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  EXPECT_FLOAT_EQ(Body()->velocity().magnitude(), 0);
  EXPECT_TRUE(b->ball->activeSelf());
  EXPECT_FALSE(b->dieFx->activeSelf());

  pm->OnStartGame(Level(PlayerType::Default01), false);
  Vector2 at = BallPos();
  EventManager::Instance().SendPlayerDeathEvent();
  EXPECT_FALSE(b->ball->activeSelf());
  EXPECT_TRUE(b->dieFx->activeSelf());
  EXPECT_TRUE(b->dieFxRenderer->isPlaying());
  Frames(30);
  EXPECT_NEAR((BallPos() - at).magnitude(), 0, 1e-3);  // frozen where it died
  // The next run shows it again.
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_TRUE(b->ball->activeSelf());
  EXPECT_FALSE(b->dieFx->activeSelf());
}

TEST_F(DefaultPlayerTest, SkinSetsSpriteTextureAndTrail) {
  Ball* b = FirstBall();
  auto ring = Sprites::Get("showcase/ring");
  auto tex = Sprites::GetTexture("showcase/star");
  ASSERT_TRUE(ring && tex);
  Vis()->ChangeSkin(ring, tex, Color{0, 1, 0, 0.25f});
  EXPECT_EQ(b->ballRenderer->sprite, ring);
  EXPECT_EQ(b->dieFxRenderer->texture, tex);
  EXPECT_TRUE(b->trail->gameObject->activeSelf());
  EXPECT_EQ(b->trail->startColor, (Color{0, 1, 0, 0.25f}));
  EXPECT_EQ(b->trail->endColor, (Color{0, 1, 0, 0.25f}));
  Vis()->ChangeSkin(ring, tex, Color{0, 1, 0, 0});
  EXPECT_FALSE(b->trail->gameObject->activeSelf());
  EXPECT_TRUE(b->ball->activeSelf());
  // A skin without art keeps what the ball shows.
  Vis()->ChangeSkin(nullptr, nullptr, Color::white());
  EXPECT_EQ(b->ballRenderer->sprite, ring);
  EXPECT_TRUE(b->trail->gameObject->activeSelf());
}

TEST_F(DefaultPlayerTest, RespawnPlaysTheClipAndShowsTheBall) {
  Ball* b = FirstBall();
  b->ball->SetActive(false);
  Vis()->PlayRespawnAnimation();
  EXPECT_TRUE(b->ball->activeSelf());
  EXPECT_TRUE(b->anim->IsPlaying("RespawnBall"));
  b->anim.reset();  // a ball without a clip player is still shown
  b->ball->SetActive(false);
  Vis()->PlayRespawnAnimation();
  EXPECT_TRUE(b->ball->activeSelf());
}

TEST_F(DefaultPlayerTest, DetachWithoutVisualDoesNothing) {
  Ctrl()->DetachVisual();
  EXPECT_FALSE(Ctrl()->visual);
  Ctrl()->DetachVisual();
  EXPECT_FALSE(Ctrl()->visual);
}

class FirstRunTest : public PlayerTest {};

TEST_F(FirstRunTest, BeforeTheTutorialTheBallHangsUntilTheFirstTap) {
  auto* gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
  gm->userData->SetPlayedTutorial(false);
  MakeManager();
  // The opening tap of a run comes after activation on the first run: it releases the hold.
  pm->OnStartGame(Level(PlayerType::Default01), false);
  Rigidbody2D* body = Ctrl()->rb.get();
  EXPECT_EQ(body->constraints(), unsigned(kFreezePositionX));
  // Once the tutorial is done, later runs move sideways again.
  gm->userData->SetPlayedTutorial(true);
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_EQ(body->constraints(), unsigned(kConstraintsNone));
  Frames(10);
  EXPECT_NE(BallPos().x, 0);
}

}  // namespace
}  // namespace zorbly
