// The backdrop: tiles placed from the skin, recycled around the camera, frozen while the ball is
// dead; parallax tiles; the exploding course element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/environment/BackdropParts.h"
#include "levels/LevelLoader.h"
#include "levels/environment/CourseAnimations.h"
#include "levels/environment/DebugAids.h"
#include "levels/environment/EnvironmentManager.h"
#include "levels/environment/ExplodingLayers.h"
#include "levels/environment/InGameEnvironmentBase.h"
#include "platform/anim/Animation.h"
#include "platform/effects/DebugTools.h"
#include "platform/effects/ExplosionForce.h"
#include "platform/io/Resources.h"
#include "platform/effects/SpriteShatter.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

std::shared_ptr<Sprite> MakeSprite(const std::string& name, int w = 1, int h = 1) {
  return Sprite::Create(name, Texture::FromPixels(name, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)));
}

// The dead query is installed as a plain function that cannot carry state, so the flag it reads
// lives outside the fixture. SetUp has to put it back to false, or a test that ends with the ball
// dead would freeze the next one.
bool gDead = false;
bool DeadFlag() { return gDead; }

// Builds a complete backdrop in code, so positions and sprites can be worked out by hand. A test
// calls Wake, sends player through SendChangeSkin to place the tiles, then alternates MoveCamera
// and Frames: moving the camera changes nothing in the backdrop until a frame has run.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    gDead = false;
    SetPlayerDeadQuery(&DeadFlag);
    auto s = std::make_unique<Scene>("env");
    // The engine takes ownership of the scene on the next line; sc, like the other raw pointers of
    // the fixture, is only good until Engine::Reset in TearDown.
    sc = s.get();
    Engine::Instance().SetScene(std::move(s));
    Build();
  }
  void TearDown() override {
    // The query is global. Left installed, it would carry gDead over into whatever test runs next
    // in the same program.
    SetPlayerDeadQuery(nullptr);
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
  }

  // The manager as the prefab lays it out: 4 wall pairs, 3 foreground pairs, 6 background
  // tiles, each group in its own container, built before anything wakes (as a scene load).
  void Build() {
    Scene::BuildScope building(*sc);
    GameObject* camObj = sc->CreateGameObject("Camera");
    camObj->tag = "MainCamera";
    cam = camObj->AddComponent<Camera>();
    // Half the view height, so the view is 18 units tall. With walls 5.12 apart, four pairs span
    // 20.48 units.
    cam->orthographicSize = 9;
    GameObject* root = sc->CreateGameObject("Environment");
    env = root->AddComponent<EnvironmentManager>();
    env->mainCam = cam;
    auto container = [&](const char* name) { return sc->CreateGameObject(name, root->transform); };
    GameObject* walls = container("Walls");
    GameObject* fg = container("Foreground");
    GameObject* bg = container("BackgroundTiles");
    GameObject* grad = container("Gradient");
    env->wallsContainer = walls;
    env->foregroundContainer = fg;
    env->backgroundTilesContainer = bg;
    env->gradientContainer = grad;
    env->moovingBg = bg->AddComponent<MoovingBg>();
    auto tile = [&](GameObject* parent, const std::string& name) {
      GameObject* g = sc->CreateGameObject(name, parent->transform);
      g->AddComponent<SpriteRenderer>();
      return g;
    };
    // The order of insertion matters: index 0 becomes the top pair and index 3 the bottom one, and
    // recycling treats the list as a ring.
    for (int i = 0; i < 4; ++i) {
      env->leftWalls.emplace_back(tile(walls, "L" + std::to_string(i))->AddComponent<InGameEnvironmentBase>());
      env->rightWalls.emplace_back(tile(walls, "R" + std::to_string(i))->AddComponent<InGameEnvironmentBase>());
    }
    for (int i = 0; i < 3; ++i) {
      for (auto* list : {&env->LeftForeGroundWalls, &env->RightForeGroundWalls}) {
        auto* p = tile(fg, "F" + std::to_string(i))->AddComponent<PercentageMovement>();
        // Half of the camera's travel: a camera move of 10 units shifts these tiles by 5, which is
        // the figure the parallax tests expect.
        p->percentage = 0.5f;
        p->target = cam->transform();
        list->emplace_back(p);
      }
    }
    for (int i = 0; i < 6; ++i)
      env->BackgroundTiles.emplace_back(tile(bg, "B" + std::to_string(i))->AddComponent<InGameEnvironmentBase>());
    env->gradientSpriters.emplace_back(tile(grad, "Glow")->GetComponent<SpriteRenderer>());
    env->BackgroundImage = tile(root, "Picture")->GetComponent<SpriteRenderer>();
    env->Vigniete = sc->CreateGameObject("Vignette", root->transform);
    // The right table mirrors the left one, so a lookup that mixes up the sides gives a different
    // sprite name at positions 0 and 2. Position 1 holds the same entry in both.
    env->LeftRandomNumbers = {0, 1, 2};
    env->RightRandomNumbers = {2, 1, 0};
    env->BackgroundRandomNumbers = {1, 0};
    GameObject* skinObj = sc->CreateGameObject("Skin");
    skin = skinObj->AddComponent<EnvironmentSkin>();
    skin->WallsSkin = {MakeSprite("w0"), MakeSprite("w1"), MakeSprite("w2")};
    skin->ForegroundSkin = {MakeSprite("f0"), MakeSprite("f1"), MakeSprite("f2")};
    skin->MovableBgSkin = {MakeSprite("b0"), MakeSprite("b1")};
    player.environment = skin;
    // Released at the end of the scope: everything wakes together.
    wakeRoots = {camObj, root, skinObj};
  }
  // Kept apart from Build so that a test can still change the laid-out objects first. It has to
  // run before the skin is sent, as each test here does.
  void Wake() {
    for (GameObject* g : wakeRoots) sc->AwakeTree(g);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  void MoveCamera(float y) { cam->transform()->SetPosition(Vector3(0, y, -10)); }
  float Y(const Ref<InGameEnvironmentBase>& t) { return t->transform()->position().y; }
  float Y(const Ref<PercentageMovement>& t) { return t->transform()->position().y; }
  // Returns a reference, so the fallback is static and outlives the call. A tile without a
  // renderer or without a sprite gives "(none)", which makes a failed comparison readable instead
  // of crashing.
  const std::string& SpriteName(const Ref<InGameEnvironmentBase>& t) {
    static const std::string none = "(none)";
    SpriteRenderer* r = t->renderer();
    return r && r->sprite ? r->sprite->name : none;
  }

  Scene* sc = nullptr;
  Camera* cam = nullptr;
  EnvironmentManager* env = nullptr;
  EnvironmentSkin* skin = nullptr;
  PlayerSkin player;
  std::vector<GameObject*> wakeRoots;
};

// Walls stand 5.12 apart, and a pair is moved when it is more than 20 units from the camera. With
// the camera at -12 the top pair is 8.3 + 12 = 20.3 away, so it goes one step under the lowest:
// -7.06 - 5.12 = -12.18.
TEST_F(EnvironmentTest, WallsStartFromTheTopAndTheTopPairMovesBelowOnceTheCameraIsFarBelow) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  ASSERT_EQ(env->currentSkin.get(), skin);
  // The left column stands 0.9 units inside the left edge of the view. The camera is at x = 0, so
  // the right column is the exact mirror and -leftX serves for it below.
  const float leftX = cam->ViewportToWorldPoint(Vector3(0, 0, 0)).x + 0.9f;
  EXPECT_FLOAT_EQ(env->leftXPosition, leftX);
  const float expected[] = {8.3f, 3.18f, -1.94f, -7.06f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Y(env->leftWalls[i]), expected[i], 1e-4) << i;
    EXPECT_NEAR(Y(env->rightWalls[i]), expected[i], 1e-4) << i;
    EXPECT_FLOAT_EQ(env->leftWalls[i]->transform()->position().x, leftX);
    EXPECT_FLOAT_EQ(env->rightWalls[i]->transform()->position().x, -leftX);
    EXPECT_EQ(env->leftWalls[i]->renderer()->sortingOrder, 1);
  }
  EXPECT_EQ(env->currentWallLeftIndex, 0);

  MoveCamera(-11.7f);  // 8.3 + 11.7 = 20: not yet beyond the bound
  Frames(1);
  EXPECT_NEAR(Y(env->leftWalls[0]), 8.3f, 1e-4);
  MoveCamera(-12);
  Frames(1);
  EXPECT_NEAR(Y(env->leftWalls[0]), -12.18f, 1e-4);
  EXPECT_NEAR(Y(env->rightWalls[0]), -12.18f, 1e-4);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(Y(env->leftWalls[i]), expected[i], 1e-4) << i;
  // The moved pair takes the sprites of counter -4 (tables read at |-4 rem 3| = 1).
  EXPECT_EQ(SpriteName(env->leftWalls[0]), "w1");
  EXPECT_EQ(SpriteName(env->rightWalls[0]), "w1");
  EXPECT_EQ(env->currentWallLeftIndex, -1);
  EXPECT_EQ(env->currentWallRightIndex, -1);

  // Back up: the pair now at the bottom goes above its ring successor, the top pair, and
  // takes the sprites of the counter before it is incremented.
  MoveCamera(9);
  Frames(1);
  EXPECT_NEAR(Y(env->leftWalls[0]), 8.3f, 1e-4);
  EXPECT_NEAR(Y(env->rightWalls[0]), 8.3f, 1e-4);
  EXPECT_EQ(SpriteName(env->leftWalls[0]), "w1");
  EXPECT_EQ(env->currentWallLeftIndex, 0);
}

// Checks the path from counter to sprite: the counter becomes a table position, and the table
// entry picks the sprite. Counters go negative as the camera descends, so the remainder's sign is
// dropped: 3 gives 0, -1 gives 1 and -4 gives 1. A wrapping modulo would give 2 for both negative
// ones.
TEST_F(EnvironmentTest, SpriteTablesKeepTheSignOfTheCounter) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  const int counters[] = {0, 1, 2, 3, -1, -4};
  const int positions[] = {0, 1, 2, 0, 1, 1};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(EnvironmentManager::TablePosition(counters[k], 3), positions[k]) << counters[k];
    // Left table {0, 1, 2} maps positions straight to sprites; right table {2, 1, 0} mirrors.
    EXPECT_EQ(env->GetNextWallSprite(true, counters[k])->name, "w" + std::to_string(positions[k]));
    EXPECT_EQ(env->GetNextWallSprite(false, counters[k])->name, "w" + std::to_string(2 - positions[k]));
    EXPECT_EQ(env->GetNextForeGroundSprite(true, counters[k])->name, "f" + std::to_string(positions[k]));
  }
  // The smallest int, written as a subtraction because 2147483648 does not fit in an int. Its
  // remainder by 3 is -2, hence position 2. The absolute value has to be taken after the
  // remainder, since negating this number itself would overflow.
  EXPECT_EQ(EnvironmentManager::TablePosition(-2147483647 - 1, 3), 2);
  // Position 1 of the background table {1, 0} holds 0, which picks b0. With the table emptied
  // there is nothing to look up, and the result is null rather than a read out of bounds.
  EXPECT_EQ(env->GetNextBackgroundSprite(1)->name, "b0");
  env->BackgroundRandomNumbers.clear();
  EXPECT_EQ(env->GetNextBackgroundSprite(1), nullptr);
  // An entry past the sprite list wraps instead of reading past it.
  env->LeftRandomNumbers = {7};
  // Entry 7 with three wall sprites: 7 rem 3 = 1, so w1.
  EXPECT_EQ(env->GetNextWallSprite(true, 0)->name, "w1");
}

// Walks one skin through its branches, resending it after each edit because changes to the skin or
// player reach the backdrop through that event. The steps build on each other: the colours set in
// one are cleared in a later one, so their order matters.
TEST_F(EnvironmentTest, SkinBranchesShowAndHideTheRightParts) {
  Wake();
  // No walls: hidden, and never recycled however far the camera goes.
  skin->WallsSkin.clear();
  skin->AvailableVigniete = true;
  skin->WallsInFront = false;
  EventManager::Instance().SendChangeSkin(player);
  EXPECT_FALSE(env->wallsContainer->activeSelf());
  EXPECT_TRUE(env->Vigniete->activeSelf());
  EXPECT_EQ(env->zPosition, -1);
  float before = Y(env->leftWalls[0]);
  MoveCamera(-100);
  Frames(3);
  // Exact equality is intended: the hidden walls must not be touched at all, even though the
  // camera is far beyond the 20 unit bound for three frames.
  EXPECT_EQ(Y(env->leftWalls[0]), before);
  MoveCamera(0);

  // Gradient colour: gradient shown, tiles tinted white whatever the background colour says.
  player.currentGradientColor = Color(0.2f, 0.4f, 0.8f, 1);
  // Red is set together with the gradient to prove precedence. If the background colour won, the
  // tiles would come out red instead of white.
  player.currentSkinBgColor = Color(1, 0, 0, 1);
  EventManager::Instance().SendChangeSkin(player);
  EXPECT_TRUE(env->gradientContainer->activeSelf());
  EXPECT_EQ(env->MoovingBgColor(), Color::white());
  EXPECT_EQ(env->BackgroundTiles[0]->renderer()->color, Color::white());
  EXPECT_EQ(env->gradientSpriters[0]->color, player.currentGradientColor);

  // Background colour alone: gradient hidden, tiles tinted with it.
  player.currentGradientColor = Color(0, 0, 0, 0);
  EventManager::Instance().SendChangeSkin(player);
  EXPECT_FALSE(env->gradientContainer->activeSelf());
  EXPECT_EQ(env->MoovingBgColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(env->BackgroundTiles[5]->renderer()->color, Color(1, 0, 0, 1));

  // A background picture: shown, the tiles hidden, yet they still recycle.
  player.currentSkinBgColor = Color(0, 0, 0, 0);
  skin->BackgroundSkin = MakeSprite("picture");
  skin->AvailableVigniete = false;
  EventManager::Instance().SendChangeSkin(player);
  EXPECT_TRUE(env->BackgroundImage->gameObject->activeSelf());
  EXPECT_EQ(env->BackgroundImage->sprite, skin->BackgroundSkin);
  EXPECT_FALSE(env->backgroundTilesContainer->activeSelf());
  EXPECT_FALSE(env->Vigniete->activeSelf());
  EXPECT_EQ(env->MoovingBgColor(), Color::white());
  float tileTop = Y(env->BackgroundTiles[0]);
  MoveCamera(-15);
  Frames(1);
  // Background tiles are 5 units apart, so the top one lands 5 below the last. Both heights are
  // read after the frame, which holds because tile 5 is still within range and does not move.
  EXPECT_NEAR(Y(env->BackgroundTiles[0]), Y(env->BackgroundTiles[5]) - 5, 1e-4);
  EXPECT_NE(Y(env->BackgroundTiles[0]), tileTop);

  // No picture, no movable tiles: picture and tiles both hidden.
  skin->BackgroundSkin = nullptr;
  skin->MovableBgSkin.clear();
  EventManager::Instance().SendChangeSkin(player);
  EXPECT_FALSE(env->BackgroundImage->gameObject->activeSelf());
  EXPECT_FALSE(env->backgroundTilesContainer->activeSelf());
}

// The camera position is the one that recycles the top pair when the ball is alive. Two frames
// leave it at 8.3, and a single frame after the flag clears moves it to -12.18, so the freeze
// delays the recycling rather than losing it.
TEST_F(EnvironmentTest, FreezesWhileTheBallIsDead) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  gDead = true;
  MoveCamera(-12);
  Frames(2);
  EXPECT_NEAR(Y(env->leftWalls[0]), 8.3f, 1e-4);
  EXPECT_NEAR(Y(env->BackgroundTiles[0]), 8.3f, 1e-4);
  gDead = false;
  Frames(1);
  EXPECT_NEAR(Y(env->leftWalls[0]), -12.18f, 1e-4);
}

TEST_F(EnvironmentTest, ParallaxTileFollowsItsShareOfTheCamera) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  Ref<PercentageMovement> tile = env->LeftForeGroundWalls[1];
  Frames(1);
  const Vector3 start = tile->transform()->position();
  // Foreground tiles start at 9.5 and are 7 apart, so index 1 stands at 2.5.
  EXPECT_NEAR(start.y, 9.5f - 7, 1e-4);
  EXPECT_EQ(tile->renderer()->sortingOrder, 2);
  MoveCamera(-10);
  Frames(1);
  EXPECT_NEAR(tile->transform()->position().y, start.y - 5, 1e-4);
  EXPECT_NEAR(tile->transform()->position().x, start.x, 1e-4);
  // Init restarts the parallax from where the tile stands.
  tile->Init(nullptr, 7);
  EXPECT_EQ(tile->renderer()->sortingOrder, 2);
  MoveCamera(-12);
  Frames(1);
  EXPECT_NEAR(tile->transform()->position().y, start.y - 6, 1e-4);
}

TEST_F(EnvironmentTest, ANewViewShapeMovesTheSideColumnsToItsEdgesAndWidensTheTiles) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  Frames(1);
  // The test sprites are far narrower than any view: the tiles are always repeated.
  SpriteRenderer* tile = env->BackgroundTiles[0]->renderer();
  const float one = tile->sprite->worldSize().x;
  Ref<PercentageMovement> fore = env->RightForeGroundWalls[1];
  const float foreY = fore->transform()->position().y;
  // Narrow, wide, then narrow again, so the last pass proves that columns move back in and tiles
  // shrink. At aspect 0.5 the view is 9 units wide and the left column stands at -4.5 + 0.9 =
  // -3.6; at 16:9 it is 32 wide and the column is at -15.1.
  for (float aspect : {0.5f, 16.f / 9.f, 0.5f}) {
    SCOPED_TRACE(aspect);
    cam->aspectOverride = aspect;
    Frames(1);
    const float half = cam->viewSize().x / 2;
    EXPECT_NEAR(env->leftXPosition, -half + 0.9f, 1e-4);
    for (size_t i = 0; i < env->leftWalls.size(); ++i) {
      EXPECT_NEAR(env->leftWalls[i]->transform()->position().x, -half + 0.9f, 1e-4);
      EXPECT_NEAR(env->rightWalls[i]->transform()->position().x, half - 0.9f, 1e-4);
    }
    EXPECT_NEAR(fore->transform()->position().x, half - 0.9f, 1e-4);
    EXPECT_NEAR(fore->transform()->position().y, foreY, 1e-4);
    EXPECT_EQ(tile->drawMode, SpriteDrawMode::Tiled);
    const long copies = std::lround(tile->size.x / one);
    EXPECT_EQ(copies % 2, 1);  // the middle copy stays centred on the course
    // The tile must span the view plus one unit, and the upper limit is less than two copies more,
    // which makes it the smallest odd count that fits. For a view 9 wide that means at least 10
    // and under 10.02 units.
    EXPECT_GE(tile->size.x, 2 * half + 1);
    EXPECT_LT(tile->size.x, 2 * half + 1 + 2 * one);
  }
  // The parallax carries on from the moved place.
  MoveCamera(-10);
  Frames(1);
  EXPECT_NEAR(fore->transform()->position().y, foreY - 5, 1e-4);
  EXPECT_NEAR(fore->transform()->position().x, cam->viewSize().x / 2 - 0.9f, 1e-4);
}

// ResetPosition works once and then does nothing until OnPlay arms it again; the first call here
// needs no OnPlay.
TEST_F(EnvironmentTest, ResetPositionRebuildsOncePerPlay) {
  Wake();
  EventManager::Instance().SendChangeSkin(player);
  MoveCamera(-12);
  Frames(1);
  ASSERT_NEAR(Y(env->leftWalls[0]), -12.18f, 1e-4);
  gDead = true;  // keep the camera's position from recycling again
  env->ResetPosition();
  EXPECT_NEAR(Y(env->leftWalls[0]), 8.3f, 1e-4);
  // Height 1 is not a place any rebuild gives the first wall, so finding it there afterwards shows
  // that the second call left the layout alone.
  env->leftWalls[0]->transform()->SetPosition(Vector3(0, 1, 0));
  env->ResetPosition();  // no OnPlay in between: nothing happens
  EXPECT_NEAR(Y(env->leftWalls[0]), 1, 1e-4);
  env->OnPlay();
  env->ResetPosition();
  EXPECT_NEAR(Y(env->leftWalls[0]), 8.3f, 1e-4);
}

TEST(GradientBackgroundTest, ColoursAlternateStartEndOverTheVertices) {
  Engine::Instance().Reset();
  auto s = std::make_unique<Scene>("g");
  Scene* sc = s.get();
  Engine::Instance().SetScene(std::move(s));
  GameObject* g = sc->CreateGameObject("Gradient");
  auto* quad = g->AddComponent<GradientQuad>();
  auto* gb = g->AddComponent<GradientBackground>();
  gb->startColor = Color(1, 0, 0, 1);
  gb->endColor = Color(0, 0, 1, 1);
  // The colours reach the quad during a frame, so they cannot be compared straight after being
  // assigned.
  Engine::Instance().Frame();
  EXPECT_EQ(quad->topLeft, gb->startColor);
  EXPECT_EQ(quad->topRight, gb->startColor);
  EXPECT_EQ(quad->bottomLeft, gb->endColor);
  EXPECT_EQ(quad->bottomRight, gb->endColor);
  Engine::Instance().Reset();
}

// One crate with everything its burst needs, plus two colliders that differ in the tag of their
// objects. Tests call OnTriggerEnter2D directly, so no collider has to be moved into contact.
class ExplodingLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("boom");
    sc = s.get();
    Engine::Instance().SetScene(std::move(s));
    GameObject* element = sc->CreateGameObject("Crate");
    element->transform->SetPosition(Vector3(0, -3, 0));
    renderer = element->AddComponent<SpriteRenderer>();
    renderer->sprite = MakeSprite("crate", 40, 40);  // 0.4 x 0.4 units
    shatter = element->AddComponent<SpriteShatter>();
    shatter->columns = 2;
    shatter->rows = 2;
    // Gravity and the upward push are both off, so that any movement of a piece comes from the
    // explosion alone. Otherwise the downward check would pass even if the force did nothing.
    shatter->fragmentGravityScale = 0;
    force = element->AddComponent<ExplosionForce>();
    force->force = 2;
    force->radius = 3;
    force->upwardsModifier = 0;
    boom = element->AddComponent<ExplodingLayers>();
    boom->explosion = shatter;
    boom->explForce = force;
    boom->originalObj = element;
    boom->fragmentLifeTime = 0.5f;
    GameObject* ball = sc->CreateGameObject("Ball");
    ball->tag = "ball";
    ballCollider = ball->AddComponent<CircleCollider2D>();
    GameObject* other = sc->CreateGameObject("Other");
    otherCollider = other->AddComponent<CircleCollider2D>();
  }
  void TearDown() override { Engine::Instance().Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  Scene* sc = nullptr;
  SpriteRenderer* renderer = nullptr;
  SpriteShatter* shatter = nullptr;
  ExplosionForce* force = nullptr;
  ExplodingLayers* boom = nullptr;
  Collider2D* ballCollider = nullptr;
  Collider2D* otherCollider = nullptr;
};

TEST_F(ExplodingLayersTest, BallBurstsTheElementAndTheFragmentsShrinkAwayThenItCanBurstAgain) {
  boom->OnTriggerEnter2D(otherCollider);  // only the ball bursts it
  EXPECT_FALSE(boom->isLerping);
  boom->OnTriggerEnter2D(ballCollider);
  ASSERT_TRUE(boom->isLerping);
  ASSERT_EQ(boom->fragments.size(), 4u);
  EXPECT_FALSE(renderer->enabled());
  // The pieces tile the sprite: quarter-size pieces centred a tenth of a unit off the middle.
  GameObject* bottomLeft = boom->fragments[0].get();
  // The crate is 0.4 wide and centred at (0, -3). Cut two by two, each piece is 0.2 wide with its
  // centre 0.1 from the middle, which puts the first, bottom left, at (-0.1, -3.1).
  Vector3 p = bottomLeft->transform->position();
  EXPECT_NEAR(p.x, -0.1f, 1e-4);
  EXPECT_NEAR(p.y, -3.1f, 1e-4);
  EXPECT_NEAR(bottomLeft->GetComponent<SpriteRenderer>()->sprite->worldSize().x, 0.2f, 1e-4);

  boom->OnTriggerEnter2D(ballCollider);  // already fading: no second burst
  EXPECT_EQ(boom->fragments.size(), 4u);

  Frames(15);  // a quarter second: half of the lifetime
  Vector3 q = bottomLeft->transform->position();
  EXPECT_LT(q.x, p.x);  // pushed away from the centre, down and to the left
  EXPECT_LT(q.y, p.y);
  // Scale falls from 1 to 0 over the 0.5 second lifetime, so about 0.5 is due at half time. The
  // margin leaves room for a frame more or less.
  float scale = bottomLeft->transform->localScale().x;
  EXPECT_GT(scale, 0.4f);
  EXPECT_LT(scale, 0.6f);
  EXPECT_EQ(bottomLeft->transform->localScale().z, 0);

  // Taken while the piece still exists. The next 20 frames bring the total to 35, about 0.58
  // seconds, past the lifetime; the raw pointer dangles from then on, while the Ref turns false.
  Ref<GameObject> piece(bottomLeft);
  Frames(20);
  EXPECT_FALSE(boom->isLerping);
  EXPECT_TRUE(boom->fragments.empty());
  EXPECT_FALSE(piece);
  EXPECT_TRUE(renderer->enabled());

  boom->OnTriggerEnter2D(ballCollider);
  EXPECT_TRUE(boom->isLerping);
  EXPECT_EQ(boom->fragments.size(), 4u);
}

TEST_F(ExplodingLayersTest, NothingToShatterIsNotAFade) {
  renderer->sprite = nullptr;
  boom->OnTriggerEnter2D(ballCollider);
  EXPECT_FALSE(boom->isLerping);
  EXPECT_TRUE(boom->fragments.empty());
  EXPECT_EQ(force->ImpulseAt(Vector2(0, 0), Vector2(4, 0)).x, 0);  // outside the radius
  // Strength falls off linearly with distance: 2 * (1 - 1.5 / 3) = 1. At distance 4, beyond the
  // radius of 3, nothing is applied.
  EXPECT_NEAR(force->ImpulseAt(Vector2(0, 0), Vector2(1.5f, 0)).x, 1, 1e-5);  // half strength at half radius
}

}  // namespace
}  // namespace zorbly

namespace zorbly {
namespace {

class CourseAnimationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("anim");
    sc = s.get();
    Engine::Instance().SetScene(std::move(s));
    // The x runs from 0 to 5 in half a second, so time t shows as x = 10t. Wrap mode Once makes
    // the clip end by itself, so any further pass has to come from the component under test.
    clip = ParseAnimationClipText(
        R"({"name": "Swing", "length": 0.5, "wrapMode": "Once",
            "curves": [{"path": "", "property": "position.x", "keys": [[0, 0], [0.5, 5]]}]})",
        "swing");
    ASSERT_TRUE(clip);
  }
  void TearDown() override { Engine::Instance().Reset(); }
  Animation* MakeAnimated(const char* name) {
    GameObject* g = sc->CreateGameObject(name);
    auto* a = g->AddComponent<Animation>();
    // Automatic play is off, so a clip found playing was started by the component being tested.
    a->playAutomatically = false;
    a->AddClip(clip, "Swing");
    a->clip = clip;
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  Scene* sc = nullptr;
  AnimationClipPtr clip;
};

TEST_F(CourseAnimationsTest, LoopPlaysFromTheStartThenFromTheLoopPoint) {
  Animation* a = MakeAnimated("Pendulum");
  auto* loop = a->gameObject->AddComponent<AnimationLoop>();
  loop->anim = a;
  loop->animName = "Swing";
  loop->loopStartTime = 0.4f;
  loop->StartAnim();
  EXPECT_FALSE(a->IsPlaying("Swing"));  // from the frame after it starts
  Frames(1);
  ASSERT_TRUE(a->IsPlaying("Swing"));
  EXPECT_TRUE(loop->hasStarted);
  EXPECT_LT(a->GetState("Swing")->time(), 0.05f);
  // Once the clip ends it goes again from 0.4 s: the x never drops back below 4.
  Frames(40);
  // Forty frames are about 0.67 seconds, longer than the clip, so the first pass from zero is over
  // and the times sampled below belong to repeats.
  ASSERT_TRUE(a->IsPlaying("Swing"));
  float lowest = 100;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    if (a->IsPlaying("Swing")) lowest = std::min(lowest, a->GetState("Swing")->time());
  }
  EXPECT_GE(lowest, 0.39f);
}

TEST_F(CourseAnimationsTest, WakeUpZoneStartsFreezesAndFiresOnce) {
  Animation* a = MakeAnimated("Door");
  Animation* b = MakeAnimated("Lift");
  GameObject* zone = sc->CreateGameObject("Zone");
  auto* wake = zone->AddComponent<AnimationWakeUp>();
  // The null entry stands for an empty slot in the list; starting, stopping and waking must all
  // pass over it.
  wake->ObjectsToAnimate = {a, b, nullptr};
  wake->StartAnim();
  EXPECT_TRUE(wake->animStarted);
  EXPECT_TRUE(a->IsPlaying("Swing") && b->IsPlaying("Swing"));
  Frames(6);
  wake->StopAnim();
  float frozenAt = a->GetState("Swing")->time();
  Frames(6);
  EXPECT_FLOAT_EQ(a->GetState("Swing")->time(), frozenAt);
  // Freezing sets the speed to zero instead of stopping the clip. That keeps its time, which is
  // what lets the next StartAnim carry on from the same point.
  EXPECT_EQ(b->GetState("Swing")->speed, 0);
  wake->StartAnim();  // resumes where it froze, no restart
  Frames(3);
  EXPECT_GT(a->GetState("Swing")->time(), frozenAt);

  Ref<GameObject> zoneRef(zone);
  // Stopped first, so that the playing state checked after OnWakeUp can only come from that call.
  a->Stop();
  wake->OnWakeUp();
  EXPECT_TRUE(a->IsPlaying("Swing"));
  Frames(1);
  // The zone destroys itself once it has fired, and that is why it cannot fire twice. The Ref was
  // taken beforehand because the raw zone pointer is no longer usable here.
  EXPECT_FALSE(zoneRef);
}

}  // namespace
}  // namespace zorbly

namespace zorbly {
namespace {

TEST(DebugResetTest, TheRKeyReloadsTheSceneAfterTheFrame) {
  Engine::Instance().Reset();
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures");
  ClearPrefabCache();
  Sprites::Clear();
  for (const char* n : {"fx_wall", "fx_panel", "fx_odd"}) Sprites::Register(MakeSprite(n));
  auto s = std::make_unique<Scene>("loader");
  Scene* first = s.get();
  Engine::Instance().SetScene(std::move(s));
  ASSERT_TRUE(LoadSceneAsset(*first, "loader"));
  // Added in code and not part of the loaded scene, so its absence after the reload tells a fresh
  // load from the old scene carried on.
  first->CreateGameObject("Debug")->AddComponent<Reset>();
  Engine::Instance().Frame();
  EXPECT_EQ(Engine::Instance().scene(), first);  // no key, no reload
  DebugTools::SimulateKeyDown('R');
  Engine::Instance().Frame();
  Scene* now = Engine::Instance().scene();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->name(), "loader");
  EXPECT_NE(now->FindObjectOfType<LevelLoader>(), nullptr);
  EXPECT_EQ(now->FindObjectOfType<Reset>(), nullptr);  // a fresh load: our debug object is gone
  Engine::Instance().Frame();
  // One more frame with no new key press: the earlier press must have been used up, or the scene
  // would be reloaded again and the pointer would differ.
  EXPECT_EQ(Engine::Instance().scene(), now);
  Engine::Instance().Reset();
  ClearPrefabCache();
  Resources::SetRoot("");
}

}  // namespace
}  // namespace zorbly
