// Layered sprite recipes: shapes drawn over a base shape into one texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/io/LogCapture.h"
#include "platform/render/Sprite.h"

namespace zorbly {
namespace {

::testing::AssertionResult Rgba(const Texture& t, int x, int y, Color want, float tol = 0.02f) {
  Color c = t.GetPixel(x, y);
  if (std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol &&
      std::abs(c.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << c.r << "," << c.g << "," << c.b
                                       << "," << c.a << ")";
}

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

class SpriteLayersTest : public ::testing::Test {
 protected:
  void SetUp() override { Sprites::Clear(); }
  void TearDown() override { Sprites::Clear(); }
};

TEST_F(SpriteLayersTest, LayersAreDrawnOverTheBaseAtTheirOffsetAndClippedToIt) {
  // A red ball (radius 31 in a 64 px texture) with a blue bar across it, clipped to the ball, and
  // an unclipped green dot up and to the right that pokes out of the ball.
  ASSERT_EQ(Sprites::RegisterRecipes(
                R"({"name": "t_layered", "shape": "Circle", "size": 64, "fill": "#FF0000FF",
    "layers": [
      {"shape": "Rect", "width": 80, "height": 12, "fill": "#0000FFFF", "clip": true},
      {"shape": "Circle", "size": 16, "fill": "#00FF00FF", "offset": [24, 24]}
    ]})",
                "test.json"),
            1);
  auto s = Sprites::Find("t_layered");
  ASSERT_TRUE(s);
  const Texture& t = *s->texture;
  ASSERT_EQ(t.width(), 64);
  EXPECT_TRUE(Rgba(t, 32, 12, kRed));   // base, below the bar
  EXPECT_TRUE(Rgba(t, 32, 32, kBlue));  // the bar at the centre
  EXPECT_TRUE(Rgba(t, 5, 32, kBlue));   // the bar near the ball's left edge
  // The bar is 80 px wide but the ball is not: past the ball's edge nothing was drawn.
  EXPECT_EQ(t.GetPixel(0, 32).a, 0);
  EXPECT_EQ(t.GetPixel(63, 32).a, 0);
  // Offset is in pixels with y up: the dot's centre is at (32 + 24, 32 - 24) in texture rows.
  EXPECT_TRUE(Rgba(t, 56, 8, kGreen));
  // Unclipped, so it shows outside the ball too (this corner is outside radius 31).
  EXPECT_GT((Vector2{60.5f - 32, 4.5f - 32}).magnitude(), 31.f);
  EXPECT_TRUE(Rgba(t, 60, 4, kGreen));
  EXPECT_EQ(t.GetPixel(4, 4).a, 0);  // the opposite corner stays clear
}

TEST_F(SpriteLayersTest, RotatedLayersAreNotCroppedAndEraseCutsHoles) {
  // A 60 x 8 bar turned 90 degrees runs top to bottom; an erased dot makes a hole in the centre.
  ASSERT_EQ(Sprites::RegisterRecipes(
                R"({"name": "t_rot", "shape": "Rect", "size": 64, "padding": 0,
    "fill": "#FF0000FF",
    "layers": [
      {"shape": "Rect", "width": 60, "height": 8, "padding": 0, "fill": "#0000FFFF", "rotation": 90},
      {"shape": "Circle", "size": 10, "erase": true}
    ]})",
                "test.json"),
            1);
  const Texture& t = *Sprites::Find("t_rot")->texture;
  // The bar reaches the top and the bottom: it is longer than its own 8 px height.
  EXPECT_TRUE(Rgba(t, 32, 4, kBlue));
  EXPECT_TRUE(Rgba(t, 32, 59, kBlue));     // and near the bottom
  EXPECT_TRUE(Rgba(t, 10, 32, kRed));      // beside the bar: the base
  EXPECT_LT(t.GetPixel(32, 32).a, 0.02f);  // the hole
  EXPECT_TRUE(Rgba(t, 32, 44, kBlue));     // the bar continues below the hole
}

TEST_F(SpriteLayersTest, ALayerOverNothingIsTheShapeBakeDraws) {
  // Layers evaluate the shapes themselves; over a clear base they must give Bake's pixels.
  const char* shapes[] = {
      R"("shape": "Circle", "fill": "#FF8000FF", "outline": "#202060FF", "outlineWidth": 5)",
      R"("shape": "Ring", "fill": "#30C0FFC0", "thickness": 9, "softness": 2)",
      R"("shape": "RoundedRect", "width": 60, "height": 36, "fill": "#40A040FF", "radius": 10)",
      R"("shape": "Capsule", "width": 28, "height": 60, "fill": "#FFFFFFFF", "outline": "#000000FF", "outlineWidth": 3)",
      R"("shape": "Triangle", "width": 50, "height": 44, "fill": "#A020A0FF", "rotation": 180)",
      R"("shape": "Star", "points": 6, "innerRatio": 0.5, "fill": "#FFD000FF", "rotation": 15)",
      R"("shape": "SoftDot", "fill": "#FFFFFFFF")",
      R"("shape": "Rect", "width": 40, "height": 20, "fill": "#123456FF", "padding": 0)",
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    std::string plain = std::string(R"({"name": "t_plain", "size": 64, )") + shape + "}";
    std::string layered =
        std::string(R"({"name": "t_over", "size": 64, "fill": "#00000000", "layers": [{)") + shape + "}]}";
    ASSERT_EQ(Sprites::RegisterRecipes(plain, "plain"), 1);
    ASSERT_EQ(Sprites::RegisterRecipes(layered, "layered"), 1);
    const Texture& a = *Sprites::Find("t_plain")->texture;
    const Texture& b = *Sprites::Find("t_over")->texture;
    // A smaller shape sits in the middle of the 64 px layered texture.
    ASSERT_EQ(b.width(), 64);
    const int dx = (64 - a.width()) / 2, dy = (64 - a.height()) / 2;
    float worst = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        Color p = a.GetPixel(x, y), q = b.GetPixel(x + dx, y + dy);
        worst = std::max({worst, std::abs(p.a - q.a), std::abs(p.r * p.a - q.r * q.a), std::abs(p.g * p.a - q.g * q.a),
                          std::abs(p.b * p.a - q.b * q.a)});
      }
    EXPECT_LT(worst, 2.5f / 255);
  }
}

TEST_F(SpriteLayersTest, ABadLayerRefusesItsRecipeOnly) {
  LogCapture log;
  int n = Sprites::RegisterRecipes(R"([
    {"name": "t_bad_layer", "shape": "Circle", "size": 32, "layers": [{"shape": "Hexagon"}]},
    {"name": "t_bad_list", "shape": "Circle", "size": 32, "layers": {"shape": "Circle"}},
    {"name": "t_nested", "shape": "Circle", "size": 32, "layers": [{"shape": "Circle", "layers": []}]},
    {"name": "t_fine", "shape": "Circle", "size": 32, "layers": [{"shape": "Ring", "fill": "#000000FF"}]}
  ])",
                                   "bad.json");
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(log.Contains("Hexagon"));
  EXPECT_TRUE(log.Contains("\"layers\" must be a list"));
  EXPECT_FALSE(Sprites::Find("t_bad_layer"));
  EXPECT_FALSE(Sprites::Find("t_nested"));
  ASSERT_TRUE(Sprites::Find("t_fine"));
  // The ring layer (same size as the ball) darkens the rim, not the middle.
  const Texture& t = *Sprites::Find("t_fine")->texture;
  EXPECT_TRUE(Rgba(t, 16, 16, Color::white()));
  EXPECT_LT(t.GetPixel(16, 2).r, 0.1f);
}

}  // namespace
}  // namespace zorbly
