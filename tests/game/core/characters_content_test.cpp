// The shipped character list (assets/config/characters.json) and the art it names.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/PlayerSkin.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/render/Sprite.h"

namespace zorbly {
namespace {

constexpr int kCharacters = 53;

class CharactersContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    auto text = Resources::LoadText("config/characters");
    ASSERT_TRUE(text) << "config/characters.json is missing";
    auto doc = ParseJson(*text);
    ASSERT_TRUE(doc && doc->is_array()) << "config/characters.json is not a JSON list";
    LoadContext ctx;
    ctx.file = "config/characters.json";
    bool ok = FieldCodec<std::vector<PlayerSkin>>::Read(*doc, skins, ctx);
    std::string errors;
    for (const auto& e : ctx.errors) errors += e + "\n";
    ASSERT_TRUE(ok && ctx.errors.empty()) << errors;
  }
  std::vector<PlayerSkin> skins;
};

// 8 x 8 premultiplied colour averages: a thumbnail of how the ball reads at small size.
std::vector<float> Thumbnail(const Texture& t) {
  std::vector<float> out(8 * 8 * 4, 0.f);
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      Color c = t.GetPixel(x, y);
      float* o = &out[((y * 8 / t.height()) * 8 + x * 8 / t.width()) * 4];
      o[0] += c.r * c.a;
      o[1] += c.g * c.a;
      o[2] += c.b * c.a;
      o[3] += c.a;
    }
  const float cell = t.width() * t.height() / 64.f;
  for (float& v : out) v /= cell;
  return out;
}

float Rms(const std::vector<float>& a, const std::vector<float>& b) {
  float s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s / a.size());
}

TEST_F(CharactersContentTest, OneRecordPerSkinInOrderWithItsOwnArt) {
  ASSERT_EQ(static_cast<int>(skins.size()), kCharacters);
  std::set<std::string> names, balls, shards;
  for (int i = 0; i < kCharacters; ++i) {
    const PlayerSkin& s = skins[static_cast<size_t>(i)];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.skinId, static_cast<PlayerSkins>(i));
    EXPECT_EQ(s.OrderID, i);
    ASSERT_TRUE(s.ballSkin);
    ASSERT_TRUE(s.ballSkin->texture);
    EXPECT_EQ(s.ballSkin->name, "char/" + ToString(s.skinId));
    EXPECT_EQ(s.ballSkin->texture->width(), 128);
    ASSERT_TRUE(s.dieParticleTexture);
    EXPECT_EQ(s.dieParticleTexture->name(), "fx/die_" + ToString(s.skinId));
    EXPECT_TRUE(s.rimExplosionTexture);
    EXPECT_TRUE(s.blueExplosionTexture);
    // The course's look comes from the cohort: these stay unset here.
    EXPECT_FALSE(s.environment);
    EXPECT_EQ(s.currentSkinBgColor.a, 0);
    EXPECT_EQ(s.currentGradientColor.a, 0);
    EXPECT_FALSE(s.name.empty());
    names.insert(s.name);
    balls.insert(s.ballSkin->name);
    shards.insert(s.dieParticleTexture->name());
  }
  EXPECT_EQ(static_cast<int>(names.size()), kCharacters) << "display names repeat";
  EXPECT_EQ(static_cast<int>(balls.size()), kCharacters) << "ball sprites repeat";
  EXPECT_EQ(static_cast<int>(shards.size()), kCharacters) << "death textures repeat";
  // Characters without a trail exist (alpha 0 hides it), but most have one.
  int hidden = 0;
  for (const auto& s : skins) hidden += s.trailColor.a == 0 ? 1 : 0;
  EXPECT_GE(hidden, 1);
  EXPECT_LE(hidden, 3);
}

TEST_F(CharactersContentTest, BallsLookDifferentFromEachOtherAtSmallSize) {
  ASSERT_EQ(static_cast<int>(skins.size()), kCharacters);
  std::vector<std::vector<float>> thumbs;
  for (const auto& s : skins) {
    ASSERT_TRUE(s.ballSkin);
    thumbs.push_back(Thumbnail(*s.ballSkin->texture));
    // A ball fills most of its square (a circle is 79 %; see-through and holed ones less), and its
    // corners stay clear.
    const Texture& t = *s.ballSkin->texture;
    float cover = 0;
    for (size_t i = 3; i < thumbs.back().size(); i += 4) cover += thumbs.back()[i] / 64;
    EXPECT_GT(cover, 0.35f) << s.name;
    EXPECT_EQ(t.GetPixel(0, 127).a, 0) << s.name;
  }
  // Two balls whose 8 x 8 thumbnails are this close would be told apart only by detail a player
  // cannot see on a phone.
  const float kMinDistance = 0.05f;
  for (size_t a = 0; a < thumbs.size(); ++a)
    for (size_t b = a + 1; b < thumbs.size(); ++b)
      EXPECT_GT(Rms(thumbs[a], thumbs[b]), kMinDistance) << skins[a].name << " vs " << skins[b].name;
}

TEST_F(CharactersContentTest, RecipesLoadWithoutComplaint) {
  auto text = Resources::LoadText("sprites/characters");
  ASSERT_TRUE(text);
  LogCapture log;
  // Every ball, every death texture and the two bursts.
  EXPECT_EQ(Sprites::RegisterRecipes(*text, "sprites/characters.json"), kCharacters * 2 + 2);
  for (const char* name : {"fx/rim_burst", "fx/blue_burst", "char/Ch51", "fx/die_Ch51"})
    EXPECT_TRUE(Sprites::Find(name)) << name;
  EXPECT_FALSE(log.Contains("sprite recipe")) << "a shipped recipe was refused";
}

}  // namespace
}  // namespace zorbly
