// Reading and writing level files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "../../platform/io_test_util.h"
#include "levels/LevelFile.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"

namespace zorbly {
namespace {

// Checks how level text becomes a LevelData and how layer lists are written back as JSON. The
// fixture class points the resource root at the fixture folder, and tests that create files move
// the root to a temporary directory before they read or save. A LogCapture is created ahead of the
// call under test, because the log tells apart results that otherwise look the same. Files number
// layers from 1, while GetNextLevel answers from 0 and uses -1 for no layer, so 3 in a file is
// expected as 2.
const char* const kFixtures = ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures";
// Ends in a space because the requested name is appended directly, with no separator added by the
// tests.
const std::string kInexistent = "The level is inexistent or the json is incorrect ";

// Asks once for each position from `from` up to, but not including, `from + count`. Positions past
// the end of a plain level stay in the result as -1, so callers can check the end as well.
std::vector<int> Opening(const LevelData& d, int from, int count) {
  std::vector<int> out;
  for (int i = from; i < from + count; ++i) out.push_back(d.GetNextLevel(i));
  return out;
}

class LevelFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(kFixtures); }
  void TearDown() override { Resources::SetRoot(""); }
};

TEST_F(LevelFileTest, PlainFileReadsNameAndNumbersInOrder) {
  auto d = GetLevelDataFromString("plain_3_7_7_12");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "Plain");
  EXPECT_FALSE(d->endlesLayers.has_value());
  EXPECT_EQ(Opening(*d, 0, 5), (std::vector<int>{2, 6, 6, 11, -1}));
  // Far past the end the answer is still -1, so a caller may keep asking without knowing the
  // length.
  EXPECT_EQ(d->GetNextLevel(1000), -1);
}

// Text in, what the reader makes of it and what it logs.
TEST_F(LevelFileTest, TextCases) {
  struct Case {
    const char* text;  // nullptr: no text at all (missing file)
    bool hasLevel;
    std::string name;
    // Numbers as they stand in the file, before the shift to zero-based indices.
    std::vector<int> layers;
    bool endless;
    // Compared only when `endless` is set.
    std::vector<int> pool;
    std::string error;  // "" : nothing logged as an error
  };
  // Two kinds of failure are kept apart. Absent, cut-off or empty text gives an empty level and
  // the error naming it, while valid JSON of the wrong shape gives no level at all. In an endless
  // object the last list is the pool and each earlier one supplies a single opening entry: {"0":
  // [4], "1": []} reads as layers {4} with an empty pool. An empty pool is accepted, but an empty
  // opening slot is refused.
  const Case cases[] = {
      {nullptr, true, "", {}, false, {}, kInexistent + "lvl"},
      {"{\"Name\": \"x\", \"Layers\": [1, 2", true, "", {}, false, {}, kInexistent + "lvl"},
      {"", true, "", {}, false, {}, kInexistent + "lvl"},
      {"[1, 2, 3]", false, "", {}, false, {}, "The level input is wrong!"},
      {"42", false, "", {}, false, {}, "The level input is wrong!"},
      {"{}", true, "", {}, false, {}, ""},
      // Lenient integer conversion: numeric text and floats count, anything else is 0.
      {"{\"Name\": 7, \"Layers\": [\"4\", 2.9, \"x\", -3]}", true, "7", {4, 2, 0, -3}, false, {}, ""},
      {"{\"Endless\": false, \"Layers\": {\"0\": [1]}}", true, "", {}, false, {}, ""},
      {"{\"Endless\": \"True\", \"Layers\": {\"0\": [4], \"1\": []}}", true, "", {4}, true, {}, ""},
      {"{\"Endless\": true, \"Layers\": {\"only\": [3, 4]}}", true, "", {}, true, {3, 4}, ""},
      // Invalid endless files: refused rather than drawn from an empty slot.
      {"{\"Endless\": true, \"Layers\": {}}", false, "", {}, false, {}, "The level input is wrong!"},
      {"{\"Endless\": true, \"Layers\": [1, 2]}", false, "", {}, false, {}, "The level input is wrong!"},
      {"{\"Endless\": true}", false, "", {}, false, {}, "The level input is wrong!"},
      {"{\"Endless\": true, \"Layers\": {\"0\": [], \"1\": [2]}}", false, "", {}, false, {}, "The level input is wrong!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no text)");
    LogCapture log;
    // The null check comes first because a std::string must not be built from a null pointer.
    auto d = ParseLevelData(c.text ? std::optional<std::string>(c.text) : std::nullopt, "lvl");
    ASSERT_EQ(static_cast<bool>(d), c.hasLevel);
    if (c.error.empty()) {
      // The streamed message is evaluated only when the expectation fails, so front() is reached
      // only with an error present.
      EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    } else {
      // Compares the whole list, so a second error logged for the same text fails too.
      EXPECT_EQ(log.errors, std::vector<std::string>{c.error});
    }
    if (!d) continue;
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->layers, c.layers);
    EXPECT_EQ(d->endlesLayers.has_value(), c.endless);
    if (c.endless) {
      EXPECT_EQ(*d->endlesLayers, c.pool);
    }
  }
}

TEST_F(LevelFileTest, MissingRefusedAndWrongTopValueFiles) {
  struct Case {
    std::string level;
    bool hasLevel;
    std::string error;
  };
  // Names that point elsewhere must give the same empty level and message as a name that doesn't
  // exist. The last case, an empty name, expects the bare prefix because nothing is appended to
  // it.
  const Case cases[] = {
      {"no_such_level", true, kInexistent + "no_such_level"},
      {"broken", true, kInexistent + "broken"},
      {"top_array", false, "The level input is wrong!"},
      // Names that would leave the levels folder behave as missing levels.
      {"../prefabs/layers/small", true, kInexistent + "../prefabs/layers/small"},
      {"sub/../../Levels/plain_3_7_7_12", true, kInexistent + "sub/../../Levels/plain_3_7_7_12"},
      {std::string(kFixtures) + "/Levels/plain_3_7_7_12", true, kInexistent + kFixtures + "/Levels/plain_3_7_7_12"},
      {"/etc/passwd", true, kInexistent + "/etc/passwd"},
      {"..\\x", true, kInexistent + "..\\x"},
      {"", true, kInexistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    LogCapture log;
    auto d = GetLevelDataFromString(c.level);
    ASSERT_EQ(static_cast<bool>(d), c.hasLevel);
    EXPECT_TRUE(log.Contains(c.error));
    EXPECT_FALSE(log.Contains("couldn't be loaded"));
    if (d) {
      EXPECT_EQ(d->name, "");
      EXPECT_TRUE(d->layers.empty());
      EXPECT_EQ(d->GetNextLevel(0), -1);
    }
  }
}

// The requested name is harmless as text, so checking it for ".." is not enough here: the file it
// leads to lies outside Levels. If the link were followed, the level would be called "Secret"
// instead of having an empty name.
TEST_F(LevelFileTest, LinkOutOfTheLevelsFolderIsRefused) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "Levels");
  std::filesystem::create_directories(dir / "other");
  test::WriteBytes(dir / "other/secret.txt", R"({"Name":"Secret","Layers":[1]})");
  std::filesystem::create_symlink(dir / "other/secret.txt", dir / "Levels/secret.txt");
  Resources::SetRoot(dir.Path());
  LogCapture log;
  auto d = GetLevelDataFromString("secret");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "");
  EXPECT_TRUE(log.Contains(kInexistent + "secret"));
}

TEST_F(LevelFileTest, EndlessOpeningIsDrawnPerSlotAndThePoolForever) {
  // A fixed seed makes the draws repeat from run to run, so the exact sets expected below are
  // stable.
  Random::Seed(1234);
  std::set<int> firsts, pooled;
  for (int load = 0; load < 200; ++load) {
    auto d = GetLevelDataFromString("endless_opening");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "Endless");
    ASSERT_EQ(d->layers.size(), 2u);
    firsts.insert(d->layers[0]);
    // This slot holds one number, so each load must give 5, while the first slot varies between 1
    // and 2.
    EXPECT_EQ(d->layers[1], 5);
    ASSERT_TRUE(d->endlesLayers);
    EXPECT_EQ(*d->endlesLayers, (std::vector<int>{3, 4, 6}));
    // The opening is fixed once drawn: asking again gives the same entries.
    EXPECT_EQ(d->GetNextLevel(0), d->layers[0] - 1);
    // Positions 0 and 1 belong to the opening, so pool draws start at 2. Ten draws over 200 loads
    // give 2,000 samples, and pool numbers 3, 4 and 6 appear as 2, 3 and 5.
    for (int i = 2; i < 12; ++i) pooled.insert(d->GetNextLevel(i));
  }
  EXPECT_EQ(firsts, (std::set<int>{1, 2}));
  EXPECT_EQ(pooled, (std::set<int>{2, 3, 5}));
}

// Subtracting 1 from -2147483648 would overflow a 32-bit int, and -99999999999 doesn't fit in one.
// Both must come out as -1, while 2147483647 still gives its exact predecessor.
TEST_F(LevelFileTest, ExtremeNumbersDoNotOverflow) {
  auto d = ParseLevelData(std::string("{\"Layers\": [-2147483648, 2147483647, -99999999999]}"), "x");
  ASSERT_TRUE(d);
  EXPECT_EQ(Opening(*d, 0, 3), (std::vector<int>{-1, 2147483646, -1}));
}

TEST_F(LevelFileTest, WrittenFormIsCompactAndOrdered) {
  EXPECT_EQ(GetJsonStringForNormalLevel("L", {3, 7, 7, 12}), R"({"Name":"L","Endless":false,"Layers":[3,7,7,12]})");
  // Slots become an object keyed by position, and an empty slot keeps its key, so the numbering
  // has no gaps.
  EXPECT_EQ(GetJsonStringForEndlessLevel("E", {{{1, 2}}, {{5}}, {{}}}),
            R"({"Name":"E","Endless":true,"Layers":{"0":[1,2],"1":[5],"2":[]}})");
}

TEST_F(LevelFileTest, SaveWritesInsideTheLevelsFolderOnly) {
  test::TempDir dir;
  // Levels is created here, before the first save into it.
  std::filesystem::create_directories(dir / "assets/Levels");
  Resources::SetRoot(dir / "assets");
  {
    LogCapture log;
    ASSERT_TRUE(SaveLevelFile("made", {3, 7, 7, 12}));
    EXPECT_TRUE(log.Contains("The level has been saved successfully"));
    EXPECT_EQ(test::ReadBytes(dir / "assets/Levels/made.txt"), R"({"Name":"made","Endless":false,"Layers":[3,7,7,12]})");
    ASSERT_TRUE(SaveEndlessLevelFile("made", {{{1, 2}}, {{3, 4}}}));  // replaces the file
    auto d = GetLevelDataFromString("made");
    ASSERT_TRUE(d);
    // Of the two lists saved, the last is read back as the pool. Finding it also shows that the
    // plain level saved earlier under this name is gone.
    EXPECT_EQ(*d->endlesLayers, (std::vector<int>{3, 4}));
  }
  // Covers a direct step up, an absolute path, and a path that enters a folder before climbing
  // out. From Levels, "a/../../escaped" resolves to the same place as "../escaped", so one check
  // on assets/escaped.txt serves both.
  for (const std::string name : {"../escaped", "/tmp/escaped", "a/../../escaped"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_FALSE(SaveLevelFile(name, {1}));
    EXPECT_FALSE(SaveEndlessLevelFile(name, {{{1}}}));
    EXPECT_EQ(log.errors.back(), kInexistent + name);
    EXPECT_FALSE(log.Contains("saved successfully"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "assets/escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escaped.txt"));
  {
    LogCapture log;
    EXPECT_FALSE(SaveLevelFile("empty", {}));
    EXPECT_FALSE(SaveEndlessLevelFile("empty", {}));
    // One error from each of the two calls, and neither leaves a file behind.
    EXPECT_EQ(log.errors, (std::vector<std::string>{"The layer list is empty", "The layer list is empty"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "assets/Levels/empty.txt"));
  }
}

}  // namespace
}  // namespace zorbly
