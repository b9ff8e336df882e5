// The headless frame's own drawing: rotated translucent quads, the recorded band-by-band frame
// with clips, and the blur with its cache.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenEffects.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace zorbly {
namespace {

class SoftRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    ScreenEffects::Reset();
    auto s = std::make_unique<Scene>("soft");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    ASSERT_TRUE(Display::OpenHeadless(200, 400));  // 5 x 10 units at 40 px a unit
    GameObject* cam = scene->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
  }
  void TearDown() override {
    ScreenEffects::Reset();
    Display::Close();
    Engine::Instance().Reset();
  }
  SpriteRenderer* Square(Vector2 pos, float units, Color c, float rotation = 0) {
    SpriteRecipe r;
    r.name = "soft_square";
    r.shape = SpriteShape::Rect;
    r.width = r.height = 64;
    r.padding = 0;
    r.fill = Color::white();
    auto sp = Sprites::Bake(r);
    sp->pixelsPerUnit = 64 / units;
    GameObject* g = scene->CreateGameObject("Square");
    g->transform->SetLocalPosition({pos.x, pos.y, 0});
    g->transform->SetLocalRotation(rotation);
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = sp;
    sr->color = c;
    return sr;
  }
  // Red channel at screen pixel (x, y up).
  int Red(int x, int yUp) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(Display::ReadPixels(px, w, h));
    return px[(static_cast<size_t>(h - 1 - yUp) * w + x) * 4];
  }
  std::vector<uint8_t> Frame() {
    Engine::Instance().Frame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(Display::ReadPixels(px, w, h));
    return px;
  }
  Scene* scene = nullptr;
};

TEST_F(SoftRasterTest, RotatedTranslucentSquareCoversItsDiamondOnceWithItsTint) {
  // A 2-unit square turned 45 degrees at the centre (100, 200): a diamond reaching 56 px out.
  Square({0, 0}, 2, {1, 0.5f, 0, 0.5f}, 45);
  Engine::Instance().Frame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Display::ReadPixels(px, w, h));
  auto at = [&](int x, int yUp, int ch) { return int(px[(static_cast<size_t>(h - 1 - yUp) * w + x) * 4 + ch]); };
  // Inside, on both diagonals (where the quad's two triangles meet) and off them: half red, a
  // quarter green, the same everywhere.
  const int probes[][2] = {{100, 200}, {80, 200}, {120, 200}, {100, 230}, {100, 170}, {115, 215}, {85, 185}};
  for (auto& p : probes) {
    EXPECT_NEAR(at(p[0], p[1], 0), 128, 3) << p[0] << "," << p[1];
    EXPECT_NEAR(at(p[0], p[1], 1), 64, 3) << p[0] << "," << p[1];
    EXPECT_EQ(at(p[0], p[1], 2), 0);
  }
  // The corners of the unturned square are outside the diamond.
  EXPECT_EQ(at(62, 162, 0), 0);
  EXPECT_EQ(at(138, 238, 0), 0);
  // The tips are inside.
  EXPECT_GT(at(100, 250, 0), 100);
  EXPECT_GT(at(148, 200, 0), 100);
}

TEST_F(SoftRasterTest, ClippedOverlayDrawsOnlyInsideItsClipAcrossBands) {
  // A clip that spans several bands of rows, over a full-height rect.
  int pass = Renderer::AddOverlayPass(0, [] {
    Renderer::PushClip({50, 30, 60, 300});
    Renderer::DrawSolidRect({0, 0, 200, 400}, Color::white());
    Renderer::PopClip();
  });
  Engine::Instance().Frame();
  EXPECT_EQ(Red(55, 35), 255);
  EXPECT_EQ(Red(105, 320), 255);
  EXPECT_EQ(Red(45, 100), 0);
  EXPECT_EQ(Red(115, 100), 0);
  EXPECT_EQ(Red(80, 25), 0);
  EXPECT_EQ(Red(80, 335), 0);
  Renderer::RemoveOverlayPass(pass);
}

TEST_F(SoftRasterTest, BlurSoftensEdgesAndFollowsChangedContent) {
  SpriteRenderer* sq = Square({-1.25f, 0}, 2.5f, Color::white());  // left half of the screen, x < 100
  std::vector<uint8_t> sharp = Frame();
  auto red = [](const std::vector<uint8_t>& px, int x, int yUp) { return int(px[((399 - yUp) * 200 + x) * 4]); };
  EXPECT_EQ(red(sharp, 95, 200), 255);
  EXPECT_EQ(red(sharp, 105, 200), 0);

  ScreenEffects::SetBlur(true);
  std::vector<uint8_t> blurred = Frame();
  // The edge at x = 100 is a ramp now, darker inside and brighter outside than before.
  EXPECT_LT(red(blurred, 95, 200), 250);
  EXPECT_GT(red(blurred, 105, 200), 5);
  EXPECT_GT(red(blurred, 95, 200), red(blurred, 105, 200));
  EXPECT_GE(red(blurred, 20, 200), 250);  // far from the edge next to nothing changes
  EXPECT_EQ(red(blurred, 180, 200), 0);

  // The same content again: the same pixels (the cached blur).
  EXPECT_EQ(Frame(), blurred);
  // Moved content is blurred afresh.
  sq->transform()->SetLocalPosition({-0.25f, 0, 0});  // the edge moves to x = 140
  std::vector<uint8_t> moved = Frame();
  EXPECT_GT(red(moved, 105, 200), red(blurred, 105, 200) + 50);
  EXPECT_GT(red(moved, 145, 200), 5);
  EXPECT_LT(red(moved, 145, 200), red(moved, 135, 200));
}

}  // namespace
}  // namespace zorbly
