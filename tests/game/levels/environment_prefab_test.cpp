// The shipped backdrop prefab with the shipped environment skins, drawn on a portrait screen
// through the game's camera: every reference resolves, and for every skin the side walls cover
// both screen edges, before and after the camera has travelled far down the course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/environment/EnvironmentManager.h"
#include "levels/environment/InGameEnvironmentBase.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

bool Alive() { return false; }

const char* const kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "orthographicSize": 8.36, "backgroundColor": "#FF00FFFF"}]},
  {"prefab": "prefabs/world/Environment", "name": "Environment",
   "overrides": {"components": {"EnvironmentManager": {"mainCam": {"ref": "/Main Camera"}}}}},
  {"prefab": "prefabs/world/EnvironmentSkins", "name": "EnvironmentSkins"}
]})";

class ShippedEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    ClearPrefabCache();
    Sprites::Clear();
    SetPlayerDeadQuery(&Alive);
    ASSERT_TRUE(Display::OpenHeadless(750, 1334));
    auto s = std::make_unique<Scene>("backdrop");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    Display::AttachToEngine();
  }
  void TearDown() override {
    SetPlayerDeadQuery(nullptr);
    Engine::Instance().Reset();
    Display::Close();
    EventManager::Instance().ClearAll();
    ClearPrefabCache();
    Resources::SetRoot("");
  }
  // Share of the rows in pixel column x that show the camera's magenta background.
  double UncoveredShare(int x) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!Display::ReadPixels(px, w, h) || x >= w) return 1;
    int bare = 0;
    for (int y = 0; y < h; ++y) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      bare += p[0] > 240 && p[1] < 20 && p[2] > 240;
    }
    return static_cast<double>(bare) / h;
  }
  // Whether the tiles' drawn extents, stacked, cover [lo, hi] without a gap.
  template <class TileRef>
  static bool Covers(const std::vector<TileRef>& tiles, float lo, float hi) {
    std::vector<std::pair<float, float>> spans;
    for (const auto& t : tiles) {
      Vector2 mn, mx;
      t->renderer()->GetBounds(mn, mx);
      if (mx.y > mn.y) spans.emplace_back(mn.y, mx.y);
    }
    std::sort(spans.begin(), spans.end());
    float reached = lo;
    for (auto& sp : spans) {
      if (sp.first > reached + 0.01f) break;
      reached = std::max(reached, sp.second);
    }
    return reached >= hi;
  }
  Scene* scene = nullptr;
};

TEST_F(ShippedEnvironmentTest, WallsCoverTheScreenEdgesForEverySkin) {
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*scene, kScene, "backdrop.json", &errors)) << (errors.empty() ? "" : errors[0]);
  auto* env = scene->FindObjectOfType<EnvironmentManager>();
  Camera* cam = scene->FindObjectOfType<Camera>();
  ASSERT_TRUE(env && cam);
  EXPECT_EQ(env->leftWalls.size(), env->rightWalls.size());
  EXPECT_GE(env->leftWalls.size(), 4u);
  EXPECT_GE(env->BackgroundTiles.size(), 4u);
  ASSERT_EQ(env->LeftForeGroundWalls.size(), env->RightForeGroundWalls.size());
  for (auto& f : env->LeftForeGroundWalls) EXPECT_EQ(f->target.get(), cam->transform());

  std::vector<EnvironmentSkin*> skins = scene->FindObjectsOfType<EnvironmentSkin>(true);
  ASSERT_GE(skins.size(), 1u);
  const char* shots = std::getenv("ZORBLY_TEST_SHOTS");
  int k = 0;
  for (EnvironmentSkin* skin : skins) {
    PlayerSkin player;
    player.environment = skin;
    cam->transform()->SetPosition(Vector3(0, 0, -10));
    EventManager::Instance().SendChangeSkin(player);
    Engine::Instance().Frame();
    const std::string name = skin->gameObject->name;
    if (shots) Display::SaveScreenshot(std::string(shots) + "/backdrop_" + name + ".png");
    if (skin->WallsSkin.empty()) continue;
    EXPECT_LT(UncoveredShare(2), 0.02) << name;
    EXPECT_LT(UncoveredShare(747), 0.02) << name;
    // Down the course and back up, in steps the camera could follow: at every frame the wall
    // and background columns reach past the top and bottom of the view.
    const float half = cam->orthographicSize;
    bool wallsOk = true, tilesOk = true;
    Display::DetachFromEngine();  // the walk needs no pictures
    for (int i = 0; i < 160; ++i) {
      float y = -1.0f * static_cast<float>(i < 100 ? i : 200 - i);
      cam->transform()->SetPosition(Vector3(0, y, -10));
      Engine::Instance().Frame();
      wallsOk = wallsOk && Covers(env->leftWalls, y - half, y + half) && Covers(env->rightWalls, y - half, y + half);
      if (!skin->MovableBgSkin.empty()) tilesOk = tilesOk && Covers(env->BackgroundTiles, y - half, y + half);
      EXPECT_TRUE(wallsOk && tilesOk) << name << ": a column leaves a gap with the camera at y = " << y;
      if (!wallsOk || !tilesOk) break;
    }
    Display::AttachToEngine();
    Engine::Instance().Frame();
    if (shots) Display::SaveScreenshot(std::string(shots) + "/backdrop_" + name + "_down.png");
    EXPECT_LT(UncoveredShare(2), 0.02) << name << " after the camera moved down";
    EXPECT_LT(UncoveredShare(747), 0.02) << name << " after the camera moved down";
    ++k;
  }
  EXPECT_GE(k, 1);
}

// Every screen shape from a tall phone to a landscape monitor, reached by resizing the screen
// under a running scene with the game's camera rule: no pixel of the view shows the camera's
// magenta, where the course starts and far down it, for every skin.
TEST_F(ShippedEnvironmentTest, TheBackdropCoversTheWholeViewAtEveryScreenShape) {
  std::string withFollower = kScene;
  const std::string camera = R"("backgroundColor": "#FF00FFFF"})";
  withFollower.insert(withFollower.find(camera) + camera.size(), R"(, {"type": "CameraFollow2D", "pixelsToUnits": 79.8})");
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*scene, withFollower, "backdrop.json", &errors)) << (errors.empty() ? "" : errors[0]);
  auto* env = scene->FindObjectOfType<EnvironmentManager>();
  Camera* cam = scene->FindObjectOfType<Camera>();
  ASSERT_TRUE(env && cam);
  auto bare = [] {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!Display::ReadPixels(px, w, h)) return -1L;
    long n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
    return n;
  };
  struct Shape {
    int w, h;
  } shapes[] = {{1080, 2340}, {1536, 2048}, {1334, 750}, {1920, 1080}, {450, 800}};
  for (EnvironmentSkin* skin : scene->FindObjectsOfType<EnvironmentSkin>(true)) {
    PlayerSkin player;
    player.environment = skin;
    const std::string name = skin->gameObject->name;
    for (const Shape& s : shapes) {
      ASSERT_TRUE(Display::Resize(s.w, s.h));
      cam->transform()->SetPosition(Vector3(0, 0, -10));
      EventManager::Instance().SendChangeSkin(player);
      Engine::Instance().Frame();
      const std::string where = name + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
      EXPECT_NEAR(cam->viewSize().y, s.h * 1.f / s.w < 1.7777778f ? 1334 / 79.8f : 750 / 79.8f * s.h / s.w, 0.02)
          << where;
      EXPECT_EQ(bare(), 0) << where;
      Display::DetachFromEngine();
      for (int y = 0; y > -60; --y) {
        cam->transform()->SetPosition(Vector3(0, static_cast<float>(y), -10));
        Engine::Instance().Frame();
      }
      Display::AttachToEngine();
      Engine::Instance().Frame();
      EXPECT_EQ(bare(), 0) << where << " with the camera 60 units down";
    }
  }
}

}  // namespace
}  // namespace zorbly
