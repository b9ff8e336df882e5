// The canvas as the headless display draws it: places, shadows, fills, state tints, clipping.
#include <cstdint>

#include "platform/render/Display.h"
#include "platform/render/ParticleSystem.h"
#include "ui_test_support.h"

namespace zorbly::testing {
namespace {

class DrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(Display::OpenHeadless(375, 667));
    Display::AttachToEngine();
  }
  void TearDown() override {
    Display::Close();
    UiTest::TearDown();
  }
  // Pixel at screen point (x, y up).
  Color At(int x, int y) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!Display::ReadPixels(px, w, h) || x < 0 || y < 0 || x >= w || y >= h) return Color::clear();
    size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {px[i] / 255.f, px[i + 1] / 255.f, px[i + 2] / 255.f, px[i + 3] / 255.f};
  }
  static bool Near(Color a, Color b) {
    auto d = [](float x, float y) { return x - y < 0.08f && y - x < 0.08f; };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
  }
};

TEST_F(DrawTest, ImagesShadowsFillsAndTintsLandWhereTheLayoutSays) {
  // 375 x 667 is half the reference: one canvas unit is half a pixel.
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Red", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                  "anchoredPosition": [40, 40], "sizeDelta": [200, 200]},
     "components": [{"type": "Image", "color": [1, 0, 0, 1]},
                    {"type": "Shadow", "effectColor": [0, 0, 1, 1], "effectDistance": [40, -40]}]},
    {"name": "Bar", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                  "anchoredPosition": [-40, -40], "sizeDelta": [400, 100]},
     "components": [{"type": "Image", "color": [0, 1, 0, 1], "fillAmount": 0.5}]},
    {"name": "Pressable", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]},
     "components": [{"type": "Image", "color": [1, 1, 1, 1]},
                    {"type": "Button", "colors": {"pressedColor": [0, 0, 1, 1]}}]},
    {"name": "Window", "transform": {"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [100, 100]},
     "components": [{"type": "RectMask2D"}],
     "children": [{"name": "Wide", "transform": {"type": "RectTransform", "sizeDelta": [600, 100]},
                   "components": [{"type": "Image", "color": [1, 1, 0, 1]}]}]}
  ]})");
  Frames(1);
  EXPECT_TRUE(Near(At(70, 70), {1, 0, 0})) << "image at canvas (140, 140)";
  EXPECT_TRUE(Near(At(135, 30), {0, 0, 1})) << "shadow 20 px right and down";
  Color far = At(200, 200);
  EXPECT_FALSE(Near(far, {0, 0, 1}));
  EXPECT_FALSE(Near(far, {1, 0, 0}));
  // The bar spans x 155..355 px; half filled from the left.
  EXPECT_TRUE(Near(At(180, 620), {0, 1, 0}));
  EXPECT_TRUE(Near(At(290, 620), far));
  // The mask keeps the wide child inside the 50 px window around x = 187.
  EXPECT_TRUE(Near(At(187, 133), {1, 1, 0}));
  EXPECT_TRUE(Near(At(250, 133), far));
  // Held down, the button shows its pressed tint.
  EXPECT_TRUE(Near(At(187, 333), {1, 1, 1}));
  Down({187, 333});
  EXPECT_TRUE(Near(At(187, 333), {0, 0, 1}));
  Up({187, 333});
  EXPECT_TRUE(Near(At(187, 333), {1, 1, 1}));
}

TEST_F(DrawTest, AUiLayerParticleSystemDrawsAmongTheGraphicsInCanvasUnits) {
  // A dark page, a burst on it, and a card drawn after the burst that covers its right half.
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Page", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": [0, 0, 0.2, 1]}]},
    {"name": "Burst", "transform": {"type": "RectTransform", "sizeDelta": [10, 10]},
     "components": [{"type": "ParticleSystem", "uiLayer": true, "playOnAwake": false, "startSpeed": 0,
                     "startSize": 240, "startLifetime": 60, "startColor": [1, 1, 1, 1]}]},
    {"name": "Card", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "pivot": [0, 0.5],
                                   "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}
  ]})");
  auto* ps = scene->Find("/Canvas/Burst")->GetComponent<ParticleSystem>();
  ps->Emit(1);
  Frames(1);
  // At half the reference size the 240-unit particle is 120 px across, around the centre.
  const Color page{0, 0, 0.2f};
  Color centre = At(170, 333);
  EXPECT_GT(centre.r, 0.5f) << "the particle over the page";
  EXPECT_TRUE(Near(At(100, 333), page)) << "87 px left of the centre: outside a 120 px particle";
  EXPECT_TRUE(Near(At(200, 333), {1, 0, 0})) << "the card drawn after it covers it";

  // Without the UI layer it belongs to the world, which draws before the canvas.
  ps->uiLayer = false;
  Frames(1);
  EXPECT_TRUE(Near(At(170, 333), page));
}

}  // namespace
}  // namespace zorbly::testing
