// The shipped level files: every list the game names exists, every file reads cleanly and
// uses only shipped templates, plain levels end on a finish layer and endless ones never do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;
// Checks the shipped level files against the templates in the shipped LevelLoader prefab.
// ShippedLevels parses the files directly and keeps their lists separate, because the game's
// reader draws one entry from each opening slot and would hide the rest. The tests combine that
// raw view with LevelLoader::GetLevelDataFromString, which shows whether the game accepts the same
// file without errors. SetUp must run first, since it supplies the template count and the finish
// layer numbers that the content rules are judged by.
const std::string kAssets = ZORBLY_SOURCE_DIR "/assets";

// A file that can't be opened gives an empty string, not an exception.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct LevelFileInfo {
  std::string name;  // as the game asks for it: relative to Levels/, no extension
  bool endless = false;
  // The pool is therefore `groups.back()`, and a plain course is `groups.front()`.
  std::vector<std::vector<int>> groups;  // plain: one list; endless: the slots then the pool
};

// Doesn't reject bad files: one that fails to parse, or has no layers, is still returned with
// empty groups, so the test can report it by name.
std::vector<LevelFileInfo> ShippedLevels() {
  std::vector<LevelFileInfo> out;
  const fs::path folder = kAssets + "/Levels";
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    LevelFileInfo info;
    // Subfolders stay in the name with forward slashes on each platform: Levels/a/b.txt becomes
    // "a/b".
    info.name = fs::relative(e.path(), folder).replace_extension().generic_string();
    std::optional<Json> j = ParseJson(ReadAll(e.path()));
    if (j && j->is_object()) {
      const Json* endless = Member(*j, "Endless");
      info.endless = endless && AsBool(*endless);
      const Json* layers = Member(*j, "Layers");
      // A value that isn't an array gives an empty list, which the content test then reports.
      auto numbers = [](const Json& a) {
        std::vector<int> v;
        if (const Json::array_t* arr = AsArray(a))
          for (const Json& n : *arr) v.push_back(AsInt(n));
        return v;
      };
      // An endless file whose layers aren't an object falls through to the plain branch and is
      // kept as one group.
      if (layers && info.endless && layers->is_object())
        for (auto it = layers->begin(); it != layers->end(); ++it) info.groups.push_back(numbers(it.value()));
      else if (layers)
        info.groups.push_back(numbers(*layers));
    }
    out.push_back(std::move(info));
  }
  return out;
}

class LevelsContentTest : public ::testing::Test {
 protected:
  // The root has to be set before the prefab is loaded, and the cache is cleared so that no
  // template from another root is reused. A failed assertion here makes GoogleTest skip the test
  // body.
  void SetUp() override {
    Engine::Instance().Reset();
    Resources::SetRoot(kAssets);
    ClearPrefabCache();
    GameObject* list = LoadPrefab("prefabs/world/LevelLoader");
    ASSERT_TRUE(list);
    LevelLoader* loader = list->GetComponent<LevelLoader>();
    ASSERT_TRUE(loader);
    templateCount = static_cast<int>(loader->Layers.size());
    // Finish layers: templates holding a finish trigger.
    for (int i = 0; i < templateCount; ++i) {
      ASSERT_TRUE(loader->Layers[static_cast<size_t>(i)]) << "layer number " << i + 1;
      // The finish tag may sit on a nested object, so children are searched too. Several tagged
      // objects in one template still add its number once, because `finishes` is a set.
      for (Transform* t : loader->Layers[static_cast<size_t>(i)]->gameObject->GetComponentsInChildren<Transform>(true))
        if (t->gameObject->CompareTag("Finish")) finishes.insert(i + 1);
    }
  }
  void TearDown() override {
    ClearPrefabCache();
    Resources::SetRoot("");
  }
  int templateCount = 0;
  // Numbered from 1 like the level files, so file entries can be looked up without conversion.
  std::set<int> finishes;
};

TEST_F(LevelsContentTest, EveryNamedCourseIsShipped) {
  std::set<std::string> names;
  for (const LevelFileInfo& l : ShippedLevels()) names.insert(l.name);
  std::vector<std::string> wanted = {"TutorialLevel", "MainEndless", "MainEndlessClassic", "MainEndlessSwish"};
  char buf[64];
  // The comma operator formats into `buf` first and then yields it, and push_back stores its own
  // string, so the buffer can be reused. The padding gives Level01, not Level1.
  for (int i = 1; i <= 30; ++i) wanted.push_back((std::snprintf(buf, sizeof buf, "Level%02d", i), buf));
  for (int i = 1; i <= 10; ++i) wanted.push_back((std::snprintf(buf, sizeof buf, "Extreme%02d", i), buf));
  // Relies on the player types running without gaps from 0 to FlappyPlayer. A type placed after
  // that one wouldn't be covered. Each type adds eleven names: one endless course and ten levels.
  for (int t = 0; t <= static_cast<int>(PlayerType::FlappyPlayer); ++t) {
    std::string mode = ToString(static_cast<PlayerType>(t));
    ASSERT_FALSE(mode.empty());
    wanted.push_back(mode + "Endless");
    for (int i = 1; i <= 10; ++i) wanted.push_back((std::snprintf(buf, sizeof buf, "%sLevel%02d", mode.c_str(), i), buf));
  }
  // Uses EXPECT so that one run lists all the missing files.
  for (const std::string& w : wanted) EXPECT_TRUE(names.count(w)) << "missing level file " << w;

  // The cohorts' main courses, by the names the cohorts store, read as the game reads them.
  std::optional<Json> cohorts = ParseJson(ReadAll(kAssets + "/config/cohorts.json"));
  ASSERT_TRUE(cohorts && cohorts->is_object());
  // The default settings go through the same checks as the cohorts. If they are absent, the null
  // pointer stored here is caught at the top of the loop below. The pointers refer into `cohorts`,
  // which must outlive them.
  std::vector<const Json*> settings = {Member(*cohorts, "defaultSettings")};
  if (const Json* list = Member(*cohorts, "cohorts"))
    if (const Json::array_t* a = AsArray(*list))
      for (const Json& c : *a) settings.push_back(&c);
  for (const Json* s : settings) {
    ASSERT_TRUE(s);
    const Json* gameplay = Member(*s, "gameplay");
    const Json* level = gameplay ? Member(*gameplay, "Level") : nullptr;
    ASSERT_TRUE(level);
    LogCapture log;
    std::shared_ptr<LevelData> data = LevelLoader::GetLevelDataFromString(AsString(*level));
    ASSERT_TRUE(data) << AsString(*level);
    EXPECT_TRUE(log.errors.empty()) << AsString(*level) << ": " << log.errors.front();
    EXPECT_TRUE(data->endlesLayers && !data->endlesLayers->empty()) << AsString(*level) << " is not endless";
  }
}

TEST_F(LevelsContentTest, EveryFileReadsAndUsesOnlyShippedTemplates) {
  std::vector<LevelFileInfo> levels = ShippedLevels();
  // A lower bound, so new levels can be added without touching the test.
  ASSERT_GE(levels.size(), 143u);
  // With no finish layers known, the endless checks below would pass without testing anything.
  ASSERT_FALSE(finishes.empty());
  for (const LevelFileInfo& l : levels) {
    SCOPED_TRACE(l.name);
    LogCapture log;
    std::shared_ptr<LevelData> data = LevelLoader::GetLevelDataFromString(l.name);
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // Only the last part of the path counts: a file asked for as "a/b" must carry the name "b".
    EXPECT_EQ(data->name, fs::path(l.name).filename().string());
    ASSERT_FALSE(l.groups.empty());
    for (const std::vector<int>& g : l.groups) {
      EXPECT_FALSE(g.empty());
      // File numbers start at 1, so 0 is out of range and `templateCount` itself is allowed.
      for (int n : g) EXPECT_TRUE(n >= 1 && n <= templateCount) << "layer number " << n;
    }
    if (l.endless) {
      // A finish layer would end an endless run; the pool must keep the course going.
      for (const std::vector<int>& g : l.groups)
        for (int n : g) EXPECT_FALSE(finishes.count(n)) << "finish layer " << n << " in an endless course";
      EXPECT_GE(l.groups.back().size(), 10u) << "a small pool repeats itself";
    } else {
      const std::vector<int>& course = l.groups.front();
      EXPECT_GE(course.size(), 3u);
      EXPECT_TRUE(finishes.count(course.back())) << "a plain level must end on a finish layer";
      // Stops one short of the end, leaving out the finish layer required above. The position in
      // the message counts from 1.
      for (size_t i = 0; i + 1 < course.size(); ++i)
        EXPECT_FALSE(finishes.count(course[i])) << "a finish layer before the end, at " << i + 1;
    }
  }
}

// Every template turns up in some shipped course, and every course opens on a start that holds
// a ball left alone (the tee, the two-floor tee, the flappy gate: the templates holding a floor
// across the ball's first fall), so the first points always take a tap.
TEST_F(LevelsContentTest, EveryTemplateIsUsedAndEveryCourseOpensOnAStart) {
  std::set<int> used;
  std::set<int> starts;
  for (const LevelFileInfo& l : ShippedLevels()) {
    SCOPED_TRACE(l.name);
    for (const std::vector<int>& g : l.groups) used.insert(g.begin(), g.end());
    ASSERT_FALSE(l.groups.empty());
    ASSERT_FALSE(l.groups.front().empty());
    if (l.endless) {
      EXPECT_EQ(l.groups.front().size(), 1u) << "an endless course's first slot is its start";
    }
    starts.insert(l.groups.front().front());
  }
  for (int n = 1; n <= templateCount; ++n) EXPECT_TRUE(used.count(n)) << "layer number " << n << " is in no course";
  for (int n : starts) {
    SCOPED_TRACE("start layer " + std::to_string(n));
    GameObject* start = LoadPrefab("prefabs/layers/" + std::string(n < 10 ? "Layer0" : "Layer") + std::to_string(n));
    ASSERT_TRUE(start);
    // Floors (platforms or a gate) over half the course's width hold the first fall.
    float covered = 0;
    for (Transform* t : start->GetComponentsInChildren<Transform>(true)) {
      BoxCollider2D* b = t->gameObject->GetComponent<BoxCollider2D>();
      if (b && t->gameObject->CompareTag("Platform")) covered += b->size().x;
    }
    EXPECT_GE(covered, 4.2f) << "a start must hold the untouched ball on a floor";
    EXPECT_TRUE(finishes.count(n) == 0);
  }
  EXPECT_GE(starts.size(), 3u);
}

}  // namespace
}  // namespace zorbly
