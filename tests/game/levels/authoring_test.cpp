// Level authoring (generate, edit, preview, save), the all-at-once preview and the search, on a
// writable copy of the level fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <set>
#include <sstream>

#include "core/EventManager.h"
#include "levels/LevelLoader.h"
#include "levels/authoring/LevelGenerator.h"
#include "levels/authoring/LevelLoaderPreview.h"
#include "levels/authoring/LevelReading.h"
#include "levels/authoring/LevelSearch.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

// A file that does not exist reads as an empty string, so a comparison with the expected text
// fails without an exception.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Fixture template list (scenes/loader.json): 12 templates; odd numbers are 4 units long
// (5 is 6), even numbers 8.
class AuthoringTest : public ::testing::Test {
 protected:
  // Each test works on its own copy of the fixtures, because saving writes into the levels folder
  // under the resource root. The prefab cache, the sprite registry and the event manager outlive a
  // single test, so they are emptied before the scene loads.
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time out of each
    // other's folders.
    root = fs::temp_directory_path() / ("zorbly-authoring-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A leftover folder has to go first: fs::copy without an overwrite option reports an error
    // when a file already exists.
    fs::remove_all(root);
    fs::copy(ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures", root, fs::copy_options::recursive);
    // The temporary stream closes at the end of the statement, so the text is written before
    // anything reads it. The repeated 3 lets the search test check that a file is listed once per
    // number.
    std::ofstream(root / "Levels" / "plain_337.txt") << R"({"Name":"P","Endless":false,"Layers":[3,3,7]})";
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    Resources::SetRoot(root.string());
    ClearPrefabCache();
    Sprites::Clear();
    for (const char* n : {"fx_wall", "fx_panel", "fx_odd"})
      Sprites::Register(Sprite::Create(n, Texture::FromPixels(n, 1, 1, {255, 255, 255, 255})));
    auto s = std::make_unique<Scene>("authoring");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    ASSERT_TRUE(LoadSceneAsset(*scene, "loader"));
    loader = scene->FindObjectOfType<LevelLoader>();
    ASSERT_TRUE(loader);
    preview = scene->CreateGameObject("Preview")->AddComponent<LevelLoaderPreview>();
    preview->levelLoader = loader;
    generator = scene->CreateGameObject("Generator")->AddComponent<LevelGenerator>();
    generator->levelLoader = preview;
  }
  // The scene goes before the folder it was loaded from, and the root is set back so that a later
  // test does not point into a deleted folder.
  void TearDown() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    ClearPrefabCache();
    Resources::SetRoot("");
    fs::remove_all(root);
  }
  // Template indices of the layers in the scene, top of the course first.
  std::vector<int> SceneLayers() const {
    // Negating y makes the ascending sort run from the top down: layers at y = -2 and y = -8
    // become 2 and 8.
    std::vector<std::pair<float, int>> found;
    for (GameObject* g : scene->FindGameObjectsWithTag("layer"))
      if (auto* l = g->GetComponent<LayerPrefab>()) found.emplace_back(-g->transform->position().y, l->layerIndex);
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }
  fs::path root;
  Scene* scene = nullptr;
  LevelLoader* loader = nullptr;
  LevelLoaderPreview* preview = nullptr;
  LevelGenerator* generator = nullptr;
};

TEST_F(AuthoringTest, GenerateEditPreviewAndSaveAPlainLevel) {
  // Level numbers count from 1 and template indices from 0, so number 12 shows up in the scene as
  // index 11. The repeated 7 must give two separate layers.
  generator->Generate("plain_3_7_7_12");
  EXPECT_EQ(generator->layersInstantiated, (std::vector<int>{3, 7, 7, 12}));
  EXPECT_TRUE(generator->endlessList.empty());
  EXPECT_EQ(SceneLayers(), (std::vector<int>{2, 6, 6, 11}));
  EXPECT_EQ(loader->currentLevel, nullptr);  // a preview does not stream

  // The list is changed directly and the course rebuilt from it. No frame runs before the check,
  // so the former layers must already be out of the tag lookup.
  generator->layersInstantiated = {5, 1, 2};
  generator->GenerateWithCurrentList();
  EXPECT_EQ(SceneLayers(), (std::vector<int>{4, 0, 1}));  // the old layers went at once
  generator->Save("edited");
  EXPECT_EQ(ReadAll(root / "Levels" / "edited.txt"), R"({"Name":"edited","Endless":false,"Layers":[5,1,2]})");

  // The slot array of a plain level is empty: nothing to save as endless.
  LogCapture log;
  generator->SaveEndless("edited_endless");
  EXPECT_TRUE(log.Contains("The layer list is empty"));
  EXPECT_FALSE(fs::exists(root / "Levels" / "edited_endless.txt"));
  // Names that leave the levels folder write nothing.
  generator->Save("../escaped");
  generator->Save("/tmp/escaped");
  EXPECT_FALSE(fs::exists(root / "escaped.txt"));
  EXPECT_FALSE(fs::exists(root / "Levels" / ".." / "escaped.txt"));
}

TEST_F(AuthoringTest, EndlessPreviewsDrawAFreshOpeningAndSaveKeepsTheSlots) {
  generator->Generate("endless_opening");
  EXPECT_TRUE(generator->layersInstantiated.empty());
  ASSERT_EQ(generator->endlessList.size(), 3u);
  EXPECT_EQ(generator->endlessList[2].layers, (std::vector<int>{3, 4, 6}));
  std::set<int> firsts;
  for (int seed = 0; seed < 40; ++seed) {
    // Seeding each round makes the draws repeatable. Forty rounds give both templates of the first
    // slot, 1 and 2 (indices 0 and 1), a chance to appear; the second slot has just template 5,
    // index 4.
    Random::Seed(static_cast<uint64_t>(seed));
    generator->GenerateEndlessWithCurrentList();
    std::vector<int> l = SceneLayers();
    ASSERT_EQ(l.size(), 2u);  // the opening only; the pool is not shown
    EXPECT_TRUE(l[0] == 0 || l[0] == 1);
    EXPECT_EQ(l[1], 4);
    firsts.insert(l[0]);
  }
  EXPECT_EQ(firsts.size(), 2u);
  generator->SaveEndless("endless_copy");
  // The file gets the slots as they were read, not the opening that the last preview happened to
  // draw.
  EXPECT_EQ(ReadAll(root / "Levels" / "endless_copy.txt"),
            R"({"Name":"endless_copy","Endless":true,"Layers":{"0":[1,2],"1":[5],"2":[3,4,6]}})");
}

TEST_F(AuthoringTest, ReaderMessagesOfTheAuthoringComponent) {
  struct Case {
    const char* level;
    const char* message;
    bool yieldsLevel;
  };
  // An unreadable level still yields an empty level object, whereas a file whose top value is an
  // array yields null, so the contents are checked behind a null test.
  const Case cases[] = {
      {"no_such_level", "The level is inexistent or the json is incorrect", true},
      {"broken", "The level is inexistent or the json is incorrect", true},
      {"top_array", "The level input is wrong!", false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // A stale entry makes the clearing visible: when the reader yields a level, the list must end
    // up empty.
    generator->layersInstantiated = {9};
    std::shared_ptr<LevelData> data = generator->GetLevelDataFromString(c.level);
    EXPECT_EQ(data != nullptr, c.yieldsLevel) << c.level;
    // Without the level's name, unlike the game's reader.
    EXPECT_NE(std::find(log.errors.begin(), log.errors.end(), c.message), log.errors.end()) << c.level;
    EXPECT_FALSE(log.Contains(std::string(c.message) + " " + c.level)) << c.level;
    if (data) {
      EXPECT_TRUE(data->layers.empty());
      EXPECT_TRUE(generator->layersInstantiated.empty());
    }
  }
}

TEST_F(AuthoringTest, PreviewPlacesEveryLayerAndSkipsUnknownNumbersSilently) {
  LogCapture log;
  preview->LoadLevel("above_count", true);  // 1, 99, 2
  EXPECT_FALSE(log.Contains("Returning, there is a wrong index"));
  EXPECT_EQ(SceneLayers(), (std::vector<int>{0, 1}));
  EXPECT_FLOAT_EQ(loader->bottomPosition, -12);  // 4 + 8, abutting downward from 0
  EXPECT_EQ(loader->layerCount, 2);

  generator->Clear();
  EXPECT_TRUE(SceneLayers().empty());
  // Growing upward, template 1 covers 0 to 4 and template 2 covers 4 to 12, so the second centre
  // is 8 and the far end 12. The return value counts the two placed layers, not the four entries.
  LevelData up("up", std::vector<int>{1, 0, -3, 2});
  EXPECT_EQ(preview->LoadLevel(up, false), 2);  // 0 and negatives are not templates either
  EXPECT_GT(loader->directionSetter, 0);
  EXPECT_EQ(SceneLayers(), (std::vector<int>{1, 0}));  // sorted top first: 8 units above 4
  ASSERT_TRUE(loader->instantiatedObjects.back());
  EXPECT_FLOAT_EQ(loader->instantiatedObjects.back()->transform()->position().y, 8);  // 4 + 8 / 2
  EXPECT_FLOAT_EQ(loader->bottomPosition, 12);
}

TEST_F(AuthoringTest, SearchListsEachFileOncePerNumber) {
  LevelSearch* search = scene->CreateGameObject("Search")->AddComponent<LevelSearch>();
  // The ids are the pieces between the commas with their spaces kept, so the second result is
  // labelled " 12 " yet matches the number 12. The x still gets a result entry, with no levels in
  // it.
  search->layersToSearch = "3, 12 ,x";
  search->levelFiles = {"plain_337", "plain_3_7_7_12", "no_such_level"};
  search->endlessFiles = {"endless_opening"};
  LogCapture log;
  search->SearchInFiles();
  ASSERT_EQ(search->outFiles.size(), 3u);
  EXPECT_EQ(search->outFiles[0].layerId, "3");
  EXPECT_EQ(search->outFiles[0].levels, (std::vector<std::string>{"plain_337", "plain_3_7_7_12"}));
  EXPECT_EQ(search->outFiles[0].endless, (std::vector<std::string>{"endless_opening"}));  // from the pool
  EXPECT_EQ(search->outFiles[1].layerId, " 12 ");
  EXPECT_EQ(search->outFiles[1].levels, (std::vector<std::string>{"plain_3_7_7_12"}));
  EXPECT_TRUE(search->outFiles[1].endless.empty());
  EXPECT_TRUE(search->outFiles[2].levels.empty());
  EXPECT_TRUE(log.Contains("Not a layer number: \"x\""));
  EXPECT_TRUE(log.Contains("The level is inexistent or the json is incorrect no_such_level"));

  search->ClearFiles();
  EXPECT_TRUE(search->outFiles.empty());
}

TEST(LevelReadingTest, RawReadingClassifiesFiles) {
  struct Case {
    const char* text;
    RawLevel::Status status;
    bool endless;
    std::vector<int> numbers;
    size_t notNumbers;
  };
  // In the first case all four entries convert to numbers, yet one is also recorded as not a
  // number. In the endless cases an empty first slot makes the level invalid while an empty last
  // slot does not, and numbers found in the slots are kept even then.
  const Case cases[] = {
      {R"({"Layers":[3,"4",2.0,true]})", RawLevel::Status::Ok, false, {3, 4, 2, 1}, 1},
      {R"({"Endless":true,"Layers":{"a":[1],"b":[]}})", RawLevel::Status::Ok, true, {1}, 0},
      {R"({"Endless":true,"Layers":{"a":[],"b":[2]}})", RawLevel::Status::InvalidEndless, true, {2}, 0},
      {R"({"Endless":true,"Layers":[1,2]})", RawLevel::Status::InvalidEndless, true, {}, 0},
      {R"({"Endless":true,"Layers":{}})", RawLevel::Status::InvalidEndless, true, {}, 0},
      {R"([1,2])", RawLevel::Status::NotAnObject, false, {}, 0},
      {R"({"Layers":[1,)", RawLevel::Status::NoText, false, {}, 0},
  };
  for (const Case& c : cases) {
    RawLevel r = ParseRawLevel(std::string(c.text));
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.endless, c.endless) << c.text;
    EXPECT_EQ(r.AllNumbers(), c.numbers) << c.text;
    EXPECT_EQ(r.notNumbers.size(), c.notNumbers) << c.text;
  }
}

}  // namespace
}  // namespace zorbly
