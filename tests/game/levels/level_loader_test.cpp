// Placing, streaming and skinning the layers of a course on small fixture templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/LevelLoader.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Automation.h"

namespace zorbly {
namespace {

const char* const kFixtures = ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures";

// Layer number n of the fixture list (scenes/loader.json): 5 is the skinned template (6 units
// long), other odd numbers are 4 units long, even numbers 8.

std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
  return Sprite::Create(name, Texture::FromPixels(name, 1, 1, {255, 255, 255, 255}));
}

class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    Resources::SetRoot(kFixtures);
    ClearPrefabCache();
    Sprites::Clear();
    for (const char* n : {"fx_wall", "fx_panel", "fx_odd"}) Sprites::Register(MakeSprite(n));
    auto s = std::make_unique<Scene>("levels");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    ASSERT_TRUE(LoadSceneAsset(*scene, "loader"));
    loader = scene->FindObjectOfType<LevelLoader>();
    ASSERT_TRUE(loader);
    ball = scene->CreateGameObject("Ball")->transform;
    loader->target = ball;
  }
  void TearDown() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    ClearPrefabCache();
    Resources::SetRoot("");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  // Walks the ball along the course in steps, a frame each, until the course stops growing.
  void WalkToTheEnd(float step, int frames) {
    for (int i = 0; i < frames; ++i) {
      ball->SetPosition(Vector3(0, ball->position().y + step, 0));
      Frames(1);
    }
  }
  std::vector<int> Indices() const {
    std::vector<int> out;
    for (auto& l : loader->instantiatedObjects) out.push_back(l->layerIndex);
    return out;
  }
  std::vector<float> Centres() const {
    std::vector<float> out;
    for (auto& l : loader->instantiatedObjects) out.push_back(l->transform()->position().y);
    return out;
  }
  size_t LiveLayersInScene() const {
    size_t n = 0;
    for (auto* g : scene->FindGameObjectsWithTag("layer")) n += g->GetComponent<LayerPrefab>() != nullptr;
    return n;
  }

  Scene* scene = nullptr;
  LevelLoader* loader = nullptr;
  Transform* ball = nullptr;
};

TEST_F(LevelLoaderTest, LayersAbutFromZeroInEitherDirection) {
  for (bool topToBottom : {true, false}) {
    SCOPED_TRACE(topToBottom);
    loader->LoadLevel("plain_3_7_7_12", topToBottom, 0, true);
    float dir = topToBottom ? -1.f : 1.f;
    EXPECT_EQ(loader->directionSetter, dir);
    EXPECT_EQ(Indices(), (std::vector<int>{2, 6, 6}));
    EXPECT_EQ(loader->layerCount, 3);
    // Near edge at 0, each next layer starts where the previous one ends.
    EXPECT_EQ(Centres(), (std::vector<float>{2 * dir, 6 * dir, 10 * dir}));
    EXPECT_FLOAT_EQ(loader->bottomPosition, 12 * dir);
    for (auto& l : loader->instantiatedObjects) {
      EXPECT_EQ(l->transform()->parent(), loader->transform());
      EXPECT_EQ(l->transform()->rotation(), 0);
    }
    // The fourth entry comes when the ball nears the far edge; then the course has ended.
    ball->SetPosition(Vector3(0, 5 * dir, 0));
    Frames(1);
    EXPECT_EQ(Indices(), (std::vector<int>{2, 6, 6, 11}));
    EXPECT_FLOAT_EQ(loader->instantiatedObjects[3]->transform()->position().y, 16 * dir);
    WalkToTheEnd(dir, 60);
    EXPECT_EQ(loader->layerCount, 4);
    EXPECT_EQ(loader->instantiatedObjects.back()->layerIndex, 11);
  }
}

TEST_F(LevelLoaderTest, DirectionFollowsEachLoadAndChangeDirection) {
  struct Step {
    float before;
    bool topToBottom;
    float after;
  };
  const Step steps[] = {{1, true, -1}, {-1, true, -1}, {-1, false, 1}, {1, false, 1}, {2, true, -2}, {0, true, -1}};
  for (const Step& s : steps) {
    loader->directionSetter = s.before;
    loader->LoadLevel("plain_3_7_7_12", s.topToBottom, 0, true);
    EXPECT_EQ(loader->directionSetter, s.after) << s.before << " " << s.topToBottom;
  }
  loader->ChangeDirection(true);
  EXPECT_LT(loader->directionSetter, 0);
  loader->ChangeDirection(false);
  EXPECT_GT(loader->directionSetter, 0);
  loader->directionSetter = 0;
  loader->ChangeDirection(true);
  EXPECT_EQ(loader->directionSetter, -1);
}

TEST_F(LevelLoaderTest, ZeroEntryEndsTheCourseForGood) {
  loader->LoadLevel("zero_second", true, 0, true);
  EXPECT_EQ(Indices(), (std::vector<int>{0}));
  WalkToTheEnd(-0.5f, 120);
  EXPECT_EQ(Indices(), (std::vector<int>{0}));
  EXPECT_EQ(loader->layerCount, 1);  // the 0 is never consumed
}

TEST_F(LevelLoaderTest, NumberAboveTheTemplateCountIsLoggedAndSkipped) {
  LogCapture log;
  loader->LoadLevel("above_count", true, 0, true);
  EXPECT_TRUE(log.Contains("Returning, there is a wrong index98"));
  EXPECT_TRUE(log.errors.empty());  // a plain log line, not an error
  EXPECT_EQ(Indices(), (std::vector<int>{0, 1}));
  EXPECT_EQ(loader->layerCount, 3);  // every entry asked for counts, the skipped one too
  // The next entry sits directly after the previous layer.
  EXPECT_EQ(Centres(), (std::vector<float>{-2, -8}));
}

TEST_F(LevelLoaderTest, FromLevelStartsPartWayIntoTheFile) {
  loader->LoadLevel("plain_3_7_7_12", true, 2, true);
  EXPECT_EQ(Indices(), (std::vector<int>{6, 11}));
  EXPECT_EQ(Centres(), (std::vector<float>{-2, -8}));
}

TEST_F(LevelLoaderTest, EndlessOpensWithItsSlotsThenDrawsFromThePool) {
  Random::Seed(7);
  std::set<int> openings, pooled;
  for (int run = 0; run < 12; ++run) {
    ball->SetPosition(Vector3(0, 0, 0));
    loader->LoadLevel("endless_opening", true, 0, false);
    WalkToTheEnd(-1, 60);
    std::vector<int> idx = Indices();
    ASSERT_GT(idx.size(), 8u);
    openings.insert(idx[0]);
    EXPECT_EQ(idx[1], 4);
    for (size_t i = 2; i < idx.size(); ++i) pooled.insert(idx[i]);
    Frames(1);  // the cleared layers go at the end of a frame
  }
  EXPECT_EQ(openings, (std::set<int>{0, 1}));
  EXPECT_EQ(pooled, (std::set<int>{2, 3, 5}));
}

TEST_F(LevelLoaderTest, EndlessWithAnEmptyPoolEndsAfterTheOpening) {
  loader->LoadLevel("endless_empty_pool", true, 0, true);
  WalkToTheEnd(-0.5f, 120);
  EXPECT_EQ(loader->layerCount, 2);
  EXPECT_EQ(loader->instantiatedObjects.back()->layerIndex, 1);
}

// Without a fallback level, a level that gives no course is said (an alert, on standard error
// whatever the log switch says) and the game is asked to stop with exit code 1.
TEST_F(LevelLoaderTest, FailedReadsClearOrKeepTheCourse) {
  const std::string stops = "; there is no course to play and the game stops";
  loader->LoadLevel("plain_3_7_7_12", true, 0, true);
  Frames(1);
  {
    // Not an object: no level, the old course stays, streaming stops.
    LogCapture log;
    EXPECT_FALSE(loader->LoadLevel("top_array", true, 0, true));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"The level input is wrong!", "The current level is null",
                                                    "level \"top_array\" gives no course (The level input is wrong!)" + stops}));
    EXPECT_TRUE(Engine::Instance().quitRequested());
    EXPECT_EQ(Engine::Instance().exitCode(), 1);
    Frames(1);
    EXPECT_EQ(LiveLayersInScene(), 3u);
    EXPECT_FALSE(loader->currentLevel);
  }
  struct Case {
    std::string name, why;
  } cases[] = {
      {"no_such_level", "The level is inexistent or the json is incorrect no_such_level"},
      {"../prefabs/layers/small", "the name would leave the Levels folder"},
      {"/etc/hosts", "the name would leave the Levels folder"},
      {"zero_first", "its first entries place no layer: 0 ends a course, and the templates are numbered 1 to 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loader->LoadLevel("plain_3_7_7_12", true, 0, true);
    Frames(1);
    LogCapture log;
    EXPECT_FALSE(loader->LoadLevel(c.name, true, 0, true));
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors.back(), "level \"" + c.name + "\" gives no course (" + c.why + ")" + stops);
    if (c.name != "zero_first") {
      EXPECT_EQ(log.errors.front(), "The level is inexistent or the json is incorrect " + c.name);
    }
    Frames(2);
    EXPECT_EQ(LiveLayersInScene(), 0u);
    EXPECT_TRUE(loader->instantiatedObjects.empty());
  }
}

TEST_F(LevelLoaderTest, ALevelWithoutACourseFallsBackOrStops) {
  loader->fallbackLevel = "plain_3_7_7_12";
  {
    LogCapture log;
    EXPECT_FALSE(loader->LoadLevel("broken", true, 0, true));
    EXPECT_EQ(log.errors.back(),
              "level \"broken\" gives no course (The level is inexistent or the json is incorrect broken); playing level "
              "\"plain_3_7_7_12\" instead");
    EXPECT_EQ(Indices(), (std::vector<int>{2, 6, 6}));
    EXPECT_FALSE(Engine::Instance().quitRequested());
    // The fallback course streams like any other.
    ball->SetPosition(Vector3(0, -5, 0));
    Frames(1);
    EXPECT_EQ(Indices(), (std::vector<int>{2, 6, 6, 11}));
  }
  {
    LogCapture log;
    EXPECT_TRUE(loader->LoadLevel("zero_second", true, 0, true));  // one layer is a course
    EXPECT_TRUE(log.errors.empty());
  }
  {
    loader->fallbackLevel = "top_array";
    LogCapture log;
    EXPECT_FALSE(loader->LoadLevel("zero_first", true, 0, true));
    EXPECT_EQ(log.errors.back(),
              "the fallback level \"top_array\" gives no course either (The level input is wrong!); there is no course "
              "to play and the game stops");
    EXPECT_TRUE(Engine::Instance().quitRequested());
    EXPECT_EQ(Engine::Instance().exitCode(), 1);
  }
}

TEST_F(LevelLoaderTest, DumpsCountTheLiveLayers) {
  Json out = Json::object();
  Automation::FillDump(out);
  EXPECT_EQ(out.value("layers", -1), 0);
  loader->LoadLevel("plain_3_7_7_12", true, 0, true);
  out = Json::object();
  Automation::FillDump(out);
  EXPECT_EQ(out.value("layers", -1), 3);
  // A layer destroyed by someone else no longer counts, even before the end of the frame.
  scene->Destroy(loader->instantiatedObjects.front()->gameObject);
  out = Json::object();
  Automation::FillDump(out);
  EXPECT_EQ(out.value("layers", -1), 2);
}

TEST_F(LevelLoaderTest, SkinChangeReskinsOnlyNewLayers) {
  auto makeSkin = [&](const char* name, Color panel) {
    auto* skin = scene->CreateGameObject(name)->AddComponent<EnvironmentSkin>();
    skin->sprites = {MakeSprite("fx_wall"), MakeSprite("fx_panel")};  // no "fx_odd"
    skin->iPadLeteralColor = panel;
    PlayerSkin p;
    p.environment = skin;
    return std::make_pair(skin, p);
  };
  auto [skinA, playerA] = makeSkin("SkinA", Color(1, 0, 0, 1));
  auto [skinB, playerB] = makeSkin("SkinB", Color(0, 0, 1, 1));
  auto renderers = [](LayerPrefab* l) { return l->GetComponentsInChildren<SpriteRenderer>(); };

  // No skin yet: the template's own sprites stay.
  loader->LoadLevel(std::make_shared<LevelData>("s", std::vector<int>{5, 5, 5, 5}), true, 0, true);
  EXPECT_EQ(renderers(loader->instantiatedObjects[0])[0]->sprite, Sprites::Find("fx_wall"));

  EventManager::Instance().SendChangeSkin(playerA);
  EXPECT_EQ(loader->currentSkin.get(), skinA);
  loader->StaringLayersNr = 2;
  loader->LoadLevel(std::make_shared<LevelData>("s", std::vector<int>{5, 5, 5, 5}), true, 0, true);
  EventManager::Instance().SendChangeSkin(playerB);
  ball->SetPosition(Vector3(0, -5, 0));
  Frames(1);
  ASSERT_EQ(loader->instantiatedObjects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EnvironmentSkin* want = i < 2 ? skinA : skinB;
    auto r = renderers(loader->instantiatedObjects[i]);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]->sprite, want->sprites[0]) << i;
    EXPECT_EQ(r[1]->sprite, want->sprites[1]) << i;
    EXPECT_EQ(r[1]->color, want->iPadLeteralColor) << i;
    EXPECT_EQ(r[2]->color, Color::white()) << i;   // only the side panels take the colour
    EXPECT_EQ(r[2]->sprite, nullptr) << i;         // the skin lacks that name
  }
  // The template itself is never touched.
  auto tmpl = loader->Layers[4]->GetComponentsInChildren<SpriteRenderer>(true);
  EXPECT_EQ(tmpl[0]->sprite, Sprites::Find("fx_wall"));
}

TEST_F(LevelLoaderTest, AnnouncedBallBecomesTheTarget) {
  Transform* other = scene->CreateGameObject("OtherBall")->transform;
  EventManager::Instance().SendChangeCharacter(other);
  EXPECT_EQ(loader->target.get(), other);
}

TEST_F(LevelLoaderTest, DeathLayerIsTheOneWhoseCentreTheBallHasPassed) {
  struct Case {
    bool topToBottom;
    float ballY;
    int expected;  // position in the live list, -1: none
  };
  // Down: centres -2, -6, -10. Up: 2, 6, 10.
  const Case cases[] = {{true, -1, 0},  {true, -3, 0}, {true, -7, 1}, {true, -11, -1}, {true, 5, 0},
                        {false, 1, 0},  {false, 3, 0}, {false, 7, 1}, {false, 11, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.topToBottom) + " " + std::to_string(c.ballY));
    loader->LoadLevel("plain_3_7_7_12", c.topToBottom, 0, true);
    ball->SetPosition(Vector3(0, c.ballY, 0));
    LayerPrefab* got = loader->GetNextLayerByThePlayer();
    EXPECT_EQ(got, c.expected < 0 ? nullptr : loader->instantiatedObjects[static_cast<size_t>(c.expected)].get());
  }
}

// A ball falling steadily through an endless course for 20,000 frames: the live window stays
// bounded, at most one layer is made and one removed per frame, and the course never runs out.
TEST_F(LevelLoaderTest, StreamingSoakKeepsTheWindowBounded) {
  Random::Seed(99);
  loader->LoadLevel("endless_soak", true, 0, true);
  const float speed = 0.3f;  // world units per frame, under the smallest layer
  size_t maxLive = 0;
  size_t baseObjects = scene->objectCount();
  size_t maxObjects = 0;
  int prevCount = loader->layerCount;
  for (int f = 0; f < 20000; ++f) {
    size_t before = loader->instantiatedObjects.size();
    ball->SetPosition(Vector3(0, ball->position().y - speed, 0));
    Frames(1);
    size_t after = loader->instantiatedObjects.size();
    ASSERT_LE(after, before + 1);
    ASSERT_GE(after + 1, before);
    ASSERT_LE(loader->layerCount - prevCount, 1);
    prevCount = loader->layerCount;
    // The far edge stays ahead of the ball.
    ASSERT_LT(loader->bottomPosition, ball->position().y);
    maxLive = std::max(maxLive, after);
    maxObjects = std::max(maxObjects, scene->objectCount());
  }
  // Window: 10 behind the second-oldest centre, 10 ahead, layers 4 to 8 long.
  EXPECT_LE(maxLive, 10u);
  EXPECT_GE(loader->layerCount, 6000 / 8);  // 6,000 units of course, layers at most 8 long
  EXPECT_EQ(LiveLayersInScene(), loader->instantiatedObjects.size());
  EXPECT_LE(maxObjects, baseObjects + 10 * 4);
}

}  // namespace
}  // namespace zorbly
