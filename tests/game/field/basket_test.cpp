// Baskets: which passes score, perfect shots and rim touches, rotated baskets, the three-point
// rule, and the burst.
#include <gtest/gtest.h>

#include "../player/player_test_support.h"
#include "field/BasketScript.h"
#include "field/StarScript.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/ParticleSystem.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

// Most tests here skip the physics step: they place the ball by hand and call the basket's trigger
// callbacks themselves, then read the counters in `n`. `ball` is a bare tagged body, enough for
// scoring; the three-point test uses the real player ball instead, because that rule depends on
// its `canScore`.
class BasketTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The manager has to exist before the loop below, which edits its skins. Each skin gets the
    // same two textures, so the expected burst does not depend on which skin is selected.
    MakeManager();
    blue = Sprites::GetTexture("showcase/ring");
    rim = Sprites::GetTexture("showcase/star");
    for (PlayerSkin& s : pm->playerSkins) {
      s.blueExplosionTexture = blue;
      s.rimExplosionTexture = rim;
    }
    basket = MakeBasket({0, -6, 0}, 0);
    ball = scene->CreateGameObject("Ball");
    ball->tag = "ball";
    ball->transform->SetLocalPosition({0, -4, 0});
    body = ball->AddComponent<Rigidbody2D>();
    // Without gravity the ball stays where a test puts it, even when frames run. The falling test
    // turns gravity back on for itself.
    body->gravityScale = 0;
    ballCol = ball->AddComponent<CircleCollider2D>();
    ballCol->SetRadius(0.38f);
  }
  BasketScript* MakeBasket(Vector3 at, float rotation) {
    GameObject* g = scene->CreateGameObject("Basket");
    g->transform->SetLocalPosition(at);
    g->transform->SetLocalRotation(rotation);
    auto* box = g->AddComponent<BoxCollider2D>();
    box->SetIsTrigger(true);
    box->SetSize({1.4f, 0.3f});
    auto* b = g->AddComponent<BasketScript>();
    // The script's collider reference is wired by hand here; the tests later check that scoring
    // disables this same box.
    b->collider = box;
    return b;
  }
  void Place(Vector2 p) { body->SetPosition(p); }
  // The ball enters the hoop at `in` and leaves it at `out`.
  void Through(BasketScript* b, Vector2 in, Vector2 out) {
    // The order matters: the entry side is taken from the ball's position at the enter call, so
    // the ball may move to `out` only after that. No frame runs in between.
    Place(in);
    b->OnTriggerEnter2D(ballCol);
    Place(out);
    b->OnTriggerExit2D(ballCol);
  }

  std::shared_ptr<Texture> blue, rim;
  BasketScript* basket = nullptr;
  GameObject* ball = nullptr;
  Rigidbody2D* body = nullptr;
  CircleCollider2D* ballCol = nullptr;
};

TEST_F(BasketTest, ABallFallingThroughTheHoopScoresAPerfectShotOnce) {
  GameObject* net = scene->CreateGameObject("Net");
  auto* netAnim = net->AddComponent<Animation>();
  // Keeps the clip from starting by itself, so a playing animation can only come from the basket.
  netAnim->playAutomatically = false;
  netAnim->clip = AnimationClips::Load("anim/BallSquash");
  ASSERT_TRUE(netAnim->clip);
  GameObject* blocker = scene->CreateGameObject("Blocker");
  // The blocker hangs under the animated net and is in neither list of the basket; its collider
  // must still go off when the ball scores.
  blocker->transform->SetParent(net->transform, false);
  auto* blockBox = blocker->AddComponent<BoxCollider2D>();
  GameObject* hide = scene->CreateGameObject("Hide");
  basket->ObjectsToAnimate = {netAnim};
  basket->ObjectsToHide = {hide};

  // Sampled inside the coin event, because the clip may well be over by the time the 90 frames
  // have run. The lambda refers to locals of this test, so the event must not fire after the body
  // returns.
  bool animatedOnPass = false;
  EventManager::Instance().onPlayerCoin.Add([&](int) { animatedOnPass = netAnim->isPlaying(); });
  body->gravityScale = 1;
  Frames(90);
  EXPECT_LT(ball->transform->position().y, -7);
  EXPECT_EQ(n.perfects, 1);
  EXPECT_EQ(n.lastPerfect, 1);
  EXPECT_EQ(n.coins, 1);
  // A perfect shot passes 2 with the coin event; after a rim touch the value is 1.
  EXPECT_EQ(n.lastCoin, 2);
  EXPECT_EQ(n.rimExplode, 1);
  EXPECT_EQ(n.lastBurst, blue);
  EXPECT_FALSE(basket->gameObject->activeSelf());
  EXPECT_FALSE(basket->collider->enabled());
  EXPECT_FALSE(blockBox->enabled());
  EXPECT_FALSE(scene->Find("/Hide"));
  EXPECT_TRUE(animatedOnPass);
}

TEST_F(BasketTest, OnlyADropFromTheUpperSideScores) {
  struct Case {
    const char* what;
    Vector2 in, out;
    bool scores;
  } cases[] = {
      {"from above, out below", {0, -5.6f}, {0, -6.4f}, true},
      {"from below, falls back out", {0, -6.4f}, {0, -6.5f}, false},
      {"from above, bounces back up", {0, -5.6f}, {0.2f, -5.5f}, false},
      {"upward through it", {0, -6.4f}, {0, -5.6f}, false},
      {"level with the hoop counts as above", {1, -6}, {0.5f, -6.5f}, true},
      {"leaves exactly level: not below", {0, -5.6f}, {1, -6}, false},
  };
  // A basket that scores switches itself off, so each case gets a new one and fresh counters. The
  // older baskets at the same spot do not interfere, since only `b` receives the callbacks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BasketScript* b = MakeBasket({0, -6, 0}, 0);
    n = {};
    Through(b, c.in, c.out);
    EXPECT_EQ(n.coins, c.scores ? 1 : 0);
    EXPECT_EQ(b->gameObject->activeSelf(), !c.scores);
  }
}

TEST_F(BasketTest, SidesAreJudgedByTheBasketsOwnUp) {
  EXPECT_FLOAT_EQ(BasketScript::GetDirectionsAngle({0, 1}, {1, 0}), 90);   // clockwise to the right
  EXPECT_FLOAT_EQ(BasketScript::GetDirectionsAngle({0, 1}, {-1, 0}), 270);
  EXPECT_FLOAT_EQ(BasketScript::GetDirectionsAngle({0, 1}, {0, -1}), 180);
  EXPECT_NEAR(BasketScript::GetDirectionsAngle({0, 1}, {-1, 1}), 315, 1e-3);
  // Turned by 180 degrees, its up points down the screen. A ball at y -5.6 is 0.4 above the centre
  // but 180 degrees from that up, so it enters from the wrong side. That pass scores nothing and
  // leaves the basket live for the second one.
  BasketScript* upside = MakeBasket({3, -6, 0}, 180);
  Through(upside, {3, -5.6f}, {3, -6.4f});  // a downward pass is upward for it
  EXPECT_EQ(n.coins, 0);
  Through(upside, {3, -6.4f}, {3, -5.6f});
  EXPECT_EQ(n.coins, 1);
}

TEST_F(BasketTest, ARimTouchSpoilsOnlyTheApproachItHappenedOn) {
  RimScript* r = scene->CreateGameObject("Rim")->AddComponent<RimScript>();
  r->baset = basket;
  Collision2D hit;
  hit.gameObject = ball;
  // About 0.82 units from the basket's centre, so the spoiled state has to survive the next two
  // frames. At y -3.5 the distance is 2.5, past the limit of 2, and a single frame restores it.
  Place({0.8f, -5.8f});
  r->OnCollisionEnter2D(hit);
  EXPECT_FALSE(basket->Perfect);
  Frames(2);
  EXPECT_FALSE(basket->Perfect);  // still within 2 units
  Place({0, -3.5f});
  Frames(1);
  EXPECT_TRUE(basket->Perfect);  // moved away: forgiven
  EXPECT_FALSE(basket->player);

  // No frame runs between this touch and the pass, so the distance check gets no chance to forgive
  // it.
  r->OnCollisionEnter2D(hit);
  Through(basket, {0, -5.6f}, {0, -6.4f});
  EXPECT_EQ(n.lastPerfect, 0);
  EXPECT_EQ(n.lastCoin, 1);
  EXPECT_EQ(n.lastBurst, blue);

  // Something else touching the rim changes nothing.
  BasketScript* b2 = MakeBasket({0, -10, 0}, 0);
  r->baset = b2;
  GameObject* rock = scene->CreateGameObject("Rock");
  hit.gameObject = rock;
  r->OnCollisionEnter2D(hit);
  EXPECT_TRUE(b2->Perfect);
}

TEST_F(BasketTest, AnExplosionTextureSelectsTheRimBurst) {
  // The other tests leave `explosionMat` alone and get the blue texture, even after a rim touch.
  // Setting it is what changes the burst.
  basket->explosionMat = rim;
  Through(basket, {0, -5.6f}, {0, -6.4f});
  EXPECT_EQ(n.lastBurst, rim);
}

TEST_F(BasketTest, ThreePointShotPassesUnderAndTheBasketStaysLive) {
  // With build index 1 the mode comes from the static `LevelLoaderManager::currentLevel`, so both
  // are set before the game starts.
  scene->buildIndex = 1;
  LevelLoaderManager::currentLevel = Level(PlayerType::ThreePointLimit);
  pm->OnStartGame(Level(PlayerType::ThreePointLimit), false);
  DefaultPlayer* c = Ctrl();
  auto* col = c->GetComponent<CircleCollider2D>();
  c->rb->gravityScale = 0;
  c->canScore = false;
  // Drops whatever starting the game has counted, so the numbers below belong to the two passes
  // alone.
  n = {};
  c->rb->SetPosition({0, -5.6f});
  basket->OnTriggerEnter2D(col);
  c->rb->SetPosition({0, -6.4f});
  basket->OnTriggerExit2D(col);
  EXPECT_EQ(n.underpass, 1);
  EXPECT_EQ(n.coins, 0);
  EXPECT_TRUE(basket->gameObject->activeSelf());
  EXPECT_TRUE(basket->collider->enabled());
  // The same basket is used again on purpose: it can score now only if the refused pass left it
  // active with its collider on.
  c->canScore = true;
  c->rb->SetPosition({0, -5.6f});
  basket->OnTriggerEnter2D(col);
  c->rb->SetPosition({0, -6.4f});
  basket->OnTriggerExit2D(col);
  EXPECT_EQ(n.coins, 1);
  EXPECT_EQ(n.threeLimit, 1);
  // Scoring also sends the limit event with `inside` false, although no zone was entered or left
  // here.
  EXPECT_FALSE(n.lastInside);
}

TEST_F(BasketTest, BurstPlaysAtTheBasketWithTheGivenOrDefaultTexture) {
  GameObject* fx = scene->CreateGameObject("Burst");
  fx->transform->SetLocalPosition({0, 0, -1});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = false;
  // The burst object starts switched off, so the event itself has to activate it. The script sits
  // on a separate, active holder, where it can run its first frame and subscribe.
  fx->SetActive(false);
  GameObject* holder = scene->CreateGameObject("Explosion");
  auto* ex = holder->AddComponent<BasketExplosion>();
  ex->explodeParticle = ps;
  ex->particleRender = ps;
  ex->defaultExplosionTex = rim;
  Frames(1);  // subscribes on its first frame
  EventManager::Instance().SendOnRimExplode({2, -7, 0}, blue);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->texture, blue);
  EXPECT_FLOAT_EQ(fx->transform->position().x, 2);
  EXPECT_FLOAT_EQ(fx->transform->position().y, -7);
  EventManager::Instance().SendOnRimExplode({0, 0, 0}, nullptr);
  EXPECT_EQ(ps->texture, rim);
}

}  // namespace
}  // namespace zorbly

namespace zorbly {
namespace {

TEST_F(BasketTest, StarsGoWhenCollectedAndVorticesSwallowObstacles) {
  GameObject* plain = scene->CreateGameObject("PlainStar");
  auto* s1 = plain->AddComponent<StarScript>();
  s1->col = plain->AddComponent<CircleCollider2D>();
  // No collect animation is set, so the star is marked for destruction within this call; the flag
  // is checked directly because no frame has run yet.
  s1->OnTriggerEnter2D(ballCol);
  EXPECT_FALSE(s1->col->enabled());
  EXPECT_TRUE(plain->destroyRequested());

  GameObject* animated = scene->CreateGameObject("AnimatedStar");
  auto* s2 = animated->AddComponent<StarScript>();
  auto* a = animated->AddComponent<Animation>();
  a->playAutomatically = false;
  a->clip = AnimationClips::Load("anim/PopOut");
  ASSERT_TRUE(a->clip);
  s2->collectAnimation = a;
  s2->CollectStar();
  Frames(2);
  // Looked up by path from here on, since the raw pointer is no longer usable once the star has
  // been destroyed.
  EXPECT_TRUE(scene->Find("/AnimatedStar"));  // still playing its clip
  // The clip's length in frames at 60 per second, with 3 more to cover rounding and the removal
  // itself.
  Frames(static_cast<int>(a->clip->length * 60) + 3);
  EXPECT_FALSE(scene->Find("/AnimatedStar"));

  GameObject* vortexObj = scene->CreateGameObject("Vortex");
  auto* v = vortexObj->AddComponent<Vortex>();
  GameObject* rock = scene->CreateGameObject("Rock");
  rock->tag = "obstacle";
  GameObject* wall = scene->CreateGameObject("Wall");
  wall->tag = "Wall";
  for (GameObject* g : {rock, wall}) {
    Collision2D hit;
    hit.gameObject = g;
    v->OnCollisionEnter2D(hit);
  }
  EXPECT_TRUE(rock->destroyRequested());
  EXPECT_FALSE(wall->destroyRequested());
}

}  // namespace
}  // namespace zorbly
