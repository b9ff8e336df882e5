// Headless rendering: screenshots of a small scene, the camera's mapping, sprites and particles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenEffects.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

struct RGB {
  int r, g, b;
};

// Pixel of an image at (x, y) with y up from the bottom, like screen coordinates.
RGB PngPixel(const Texture& t, int x, int yUp) {
  Color c = t.GetPixel(x, t.height() - 1 - yUp);
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

::testing::AssertionResult Near(RGB got, RGB want, int tol = 6) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    ScreenEffects::Reset();
    auto s = std::make_unique<Scene>("render");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  }
  void TearDown() override {
    Display::Close();
    Engine::Instance().Reset();
  }
  Camera* AddCamera(Color bg, float size = 5) {
    GameObject* g = scene->CreateGameObject("Main Camera");
    g->tag = "MainCamera";
    Camera* c = g->AddComponent<Camera>();
    c->backgroundColor = bg;
    c->orthographicSize = size;
    return c;
  }
  std::shared_ptr<Sprite> SolidSprite(const char* name, int px) {
    SpriteRecipe r;
    r.name = name;
    r.shape = SpriteShape::Rect;
    r.width = r.height = px;
    r.padding = 0;
    r.fill = Color::white();
    return Sprites::Bake(r);
  }
  Scene* scene = nullptr;
};

TEST_F(RenderTest, HeadlessScreenshotShowsSortedSpritesOverGradient) {
  ASSERT_TRUE(Display::OpenHeadless(200, 400));
  EXPECT_EQ(Screen::width(), 200);
  EXPECT_EQ(Screen::height(), 400);
  AddCamera({0, 0, 1, 1}, 5);  // view: 5 x 10 world units, 40 px per unit

  // Gradient over the lower half of the view: red at the bottom, green at its top.
  GameObject* gq = scene->CreateGameObject("Backdrop");
  gq->transform->SetLocalPosition({0, -2.5f, 0});
  auto* quad = gq->AddComponent<GradientQuad>();
  quad->size = {5, 5};
  quad->SetVertical({0, 1, 0, 1}, {1, 0, 0, 1});
  quad->sortingOrder = -10;

  // Two 2x2-unit squares overlapping by one unit; the later-created one has the lower order,
  // so the first (order 5) must end up on top in the overlap.
  auto white = SolidSprite("test_square", 64);
  ASSERT_TRUE(white);
  white->pixelsPerUnit = 32;  // 64 px -> 2 world units
  GameObject* a = scene->CreateGameObject("A");
  a->transform->SetLocalPosition({-0.5f, 2, 0});
  auto* ra = a->AddComponent<SpriteRenderer>();
  ra->sprite = white;
  ra->color = {1, 1, 0, 1};
  ra->sortingOrder = 5;
  GameObject* b = scene->CreateGameObject("B");
  b->transform->SetLocalPosition({0.5f, 2, 0});
  auto* rb = b->AddComponent<SpriteRenderer>();
  rb->sprite = white;
  rb->color = {1, 0, 1, 1};
  rb->sortingOrder = 1;

  Engine::Instance().Frame();
  std::string path = ::testing::TempDir() + "render_fixture.png";
  ASSERT_TRUE(Display::SaveScreenshot(path));

  auto shot = Texture::LoadFile(path);
  ASSERT_NE(shot, nullptr);
  const Texture& png = *shot;
  EXPECT_EQ(png.width(), 200);
  EXPECT_EQ(png.height(), 400);
  // Screen (x, y up) of world (wx, wy): (100 + 40 wx, 200 + 40 wy).
  EXPECT_TRUE(Near(PngPixel(png, 10, 390), {0, 0, 255}));      // background
  EXPECT_TRUE(Near(PngPixel(png, 100, 3), {250, 5, 0}, 10));    // bottom of the gradient: red
  EXPECT_TRUE(Near(PngPixel(png, 100, 196), {5, 250, 0}, 10));  // top of the gradient: green
  RGB mid = PngPixel(png, 100, 100);
  EXPECT_NEAR(mid.r, 128, 12);
  EXPECT_NEAR(mid.g, 128, 12);
  EXPECT_TRUE(Near(PngPixel(png, 100, 280), {255, 255, 0}));  // overlap: A (order 5) on top
  EXPECT_TRUE(Near(PngPixel(png, 150, 280), {255, 0, 255}));  // B alone
  EXPECT_TRUE(Near(PngPixel(png, 70, 280), {255, 255, 0}));   // A alone
  EXPECT_TRUE(Near(PngPixel(png, 100, 330), {0, 0, 255}));    // above both
  std::remove(path.c_str());

  // Swapping the orders swaps what shows in the overlap.
  ra->sortingOrder = 0;
  Engine::Instance().Frame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  const uint8_t* p = &px[((h - 1 - 280) * w + 100) * 4];
  EXPECT_TRUE(Near({p[0], p[1], p[2]}, {255, 0, 255}));
}

TEST_F(RenderTest, CameraShakeMovesTheViewAndFlashCoversIt) {
  ASSERT_TRUE(Display::OpenHeadless(100, 200));
  Camera* cam = AddCamera({0, 0, 0, 1}, 5);  // 20 px per unit
  auto sq = SolidSprite("shake_square", 20);
  sq->pixelsPerUnit = 20;
  auto* r = scene->CreateGameObject("S")->AddComponent<SpriteRenderer>();
  r->sprite = sq;
  std::vector<uint8_t> px;
  int w, h;
  auto at = [&](int x, int yUp) { return px[((h - 1 - yUp) * w + x) * 4]; };
  Engine::Instance().Frame();
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  EXPECT_GT(at(50, 100), 240);
  cam->transform()->SetLocalPosition({2, 0, 0});  // the world slides 40 px to the left
  Engine::Instance().Frame();
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  EXPECT_LT(at(50, 100), 10);
  EXPECT_GT(at(10, 100), 240);

  ScreenEffects::Flash({1, 0, 0, 1}, 0.5f);
  Engine::Instance().Frame();
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  EXPECT_GT(px[((h - 1 - 150) * w + 80) * 4], 200);  // red over the black background
  for (int i = 0; i < 40; ++i) Engine::Instance().Frame();
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  EXPECT_FALSE(ScreenEffects::flashing());
  EXPECT_LT(px[((h - 1 - 150) * w + 80) * 4], 10);
}

TEST_F(RenderTest, CameraMappingRoundTripsAndFollowsTheScreenShape) {
  struct Case {
    int w, h;
    float viewWidth;  // world units across for orthographic size 5
  };
  for (Case c : {Case{1080, 2340, 10.f * 1080 / 2340}, Case{1536, 2048, 10.f * 1536 / 2048}, Case{750, 1334, 10.f * 750 / 1334}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_TRUE(Display::OpenHeadless(c.w, c.h));
    Camera* cam = AddCamera(Color::black(), 5);
    cam->transform()->SetLocalPosition({1, 3, -10});
    EXPECT_NEAR(cam->viewSize().x, c.viewWidth, 1e-4);
    EXPECT_NEAR(cam->viewSize().y, 10, 1e-5);
    // Corners of the view sit on the camera's position +- half the view.
    Vector3 bl = cam->ViewportToWorldPoint({0, 0, 0});
    Vector3 tr = cam->ViewportToWorldPoint({1, 1, 0});
    EXPECT_NEAR(bl.x, 1 - c.viewWidth / 2, 1e-4);
    EXPECT_NEAR(bl.y, 3 - 5, 1e-4);
    EXPECT_NEAR(tr.x, 1 + c.viewWidth / 2, 1e-4);
    EXPECT_NEAR(tr.y, 3 + 5, 1e-4);
    Vector3 centre = cam->WorldToScreenPoint({1, 3, 0});
    EXPECT_NEAR(centre.x, c.w / 2.f, 1e-2);
    EXPECT_NEAR(centre.y, c.h / 2.f, 1e-2);
    // Round trips, with a rotated camera as well.
    for (float rot : {0.f, 30.f}) {
      cam->transform()->SetLocalRotation(rot);
      for (Vector3 v : {Vector3{0.25f, 0.8f, 0}, Vector3{0, 1, 0}, Vector3{0.9f, 0.1f, 0}}) {
        Vector3 back = cam->WorldToViewportPoint(cam->ViewportToWorldPoint(v));
        EXPECT_NEAR(back.x, v.x, 1e-4);
        EXPECT_NEAR(back.y, v.y, 1e-4);
        Vector3 s = cam->ViewportToScreenPoint(v);
        Vector3 sb = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
        EXPECT_NEAR(sb.x, s.x, 2e-2);
        EXPECT_NEAR(sb.y, s.y, 2e-2);
      }
    }
    // Rotating the camera 90 degrees turns the world's +x into screen up.
    cam->transform()->SetLocalRotation(90);
    Vector3 right = cam->WorldToScreenPoint({2, 3, 0});
    EXPECT_NEAR(right.x, c.w / 2.f, 1e-1);
    EXPECT_LT(right.y, c.h / 2.f);
    scene->DestroyImmediate(cam->gameObject);
    Display::Close();
  }
}

TEST_F(RenderTest, BurstThatDiesOutFreesItsParticles) {
  GameObject* g = scene->CreateGameObject("Sparks");
  auto* ps = g->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());  // playOnAwake, before this test configures it
  ps->Stop(true);
  ps->loop = false;
  ps->rateOverTime = 0;
  ps->maxParticles = 50;
  ps->startLifetime = MinMax(0.2f, 0.5f);
  ps->startSpeed = MinMax(1, 3);
  ps->gravityModifier = 1;
  ps->Emit(80);  // capped by the pool
  EXPECT_EQ(ps->particleCount(), 50);
  size_t capacity = ps->poolCapacity();
  for (int i = 0; i < 20; ++i) Engine::Instance().Frame();
  EXPECT_GT(ps->particleCount(), 0);
  for (int i = 0; i < 20; ++i) Engine::Instance().Frame();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
  // Bursts again and again reuse the same pool.
  for (int round = 0; round < 5; ++round) {
    ps->Emit(30);
    for (int i = 0; i < 40; ++i) Engine::Instance().Frame();
  }
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(ps->poolCapacity(), capacity);

  // A non-looping emitter stops by itself after its duration.
  ps->rateOverTime = 100;
  ps->duration = 0.25f;
  ps->startLifetime = MinMax(10);
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 20; ++i) Engine::Instance().Frame();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_NEAR(ps->particleCount(), 25, 3);
}

TEST_F(RenderTest, UnknownSpriteLogsAndReturnsNull) {
  LogCapture log;
  EXPECT_EQ(Sprites::Get("no_such_sprite_anywhere"), nullptr);
  EXPECT_TRUE(log.Contains("sprite \"no_such_sprite_anywhere\" not found"));
  // Scene data naming it is a load error, not a silent default.
  std::vector<std::string> errors;
  bool ok = LoadSceneText(*scene,
                          R"({"name": "X", "components": [{"type": "SpriteRenderer",
                              "sprite": {"sprite": "no_such_sprite_anywhere"}}]})",
                          "test", &errors);
  EXPECT_FALSE(ok);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("unknown sprite \"no_such_sprite_anywhere\""), std::string::npos) << errors[0];
  // A known one loads.
  Sprites::Register("known_for_scene", Texture::FromPixels("known_tex", 1, 1, {255, 255, 255, 255}));
  EXPECT_TRUE(LoadSceneText(*scene,
                            R"({"name": "Y", "components": [{"type": "SpriteRenderer", "sprite": "known_for_scene",
                                "sortingOrder": 3}]})",
                            "test"));
  auto* y = scene->Find("/Y");
  ASSERT_TRUE(y);
  ASSERT_TRUE(y->GetComponent<SpriteRenderer>());
  EXPECT_EQ(y->GetComponent<SpriteRenderer>()->sprite->name, "known_for_scene");
}

TEST_F(RenderTest, RecipesBecomeNamedAntialiasedSprites) {
  LogCapture log;
  int n = Sprites::RegisterRecipes(R"([
    {"name": "t_ball", "shape": "Circle", "size": 64, "fill": "#FFAA00FF", "outline": "#000000FF", "outlineWidth": 4},
    {"name": "t_bad", "shape": "Hexagon", "size": 64},
    {"name": "t_panel", "shape": "RoundedRect", "width": 96, "height": 48, "radius": 12}
  ])", "test.json");
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(log.Contains("Hexagon"));
  auto ball = Sprites::Get("t_ball");
  ASSERT_TRUE(ball);
  const Texture& t = *ball->texture;
  EXPECT_EQ(t.width(), 64);
  Color centre = t.GetPixel(32, 32), rim = t.GetPixel(32, 3), corner = t.GetPixel(1, 1);
  EXPECT_NEAR(centre.r, 1, 0.01);
  EXPECT_NEAR(centre.g, 0xAA / 255.f, 0.01);
  EXPECT_NEAR(centre.a, 1, 0.01);
  EXPECT_LT(rim.r, 0.1);  // outline
  EXPECT_GT(rim.a, 0.9);
  EXPECT_EQ(corner.a, 0);
  // The edge is a ramp about one pixel wide all the way round (circumference ~195 px).
  int partial = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float a = t.GetPixel(x, y).a;
      if (a > 0.02f && a < 0.98f) ++partial;
    }
  EXPECT_GT(partial, 100);
  EXPECT_LT(partial, 400);
  auto panel = Sprites::Get("t_panel");
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->hasBorder());
  EXPECT_EQ(panel->texture->height(), 48);
}

}  // namespace
}  // namespace zorbly
