// Per-mode progress: the stored "levels" list, its fixed order and the setters' rules.
#include <gtest/gtest.h>

#include <string>

#include "../core/spine_test_support.h"
#include "platform/io/Json.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

// The array position is the expected position in the stored list. Tests below rely on it when they
// index directly: 2 is Default03, 6 WallToWall, 7 HoldPlayer and 8 FlappyPlayer.
const char* const kModes[] = {"Default01_Normal",   "Default02_Normal",  "Default03_Normal",
                              "LimitPlayer_Normal", "ThreePointLimit_Normal", "TimePlayer_Normal",
                              "WallToWall_Normal",  "HoldPlayer_Normal", "FlappyPlayer_Normal"};

class ModeProgressTest : public testing::SpineTest {
 protected:
  // Reads the store, not a UserData, so it shows what was really written. The parse result is
  // dereferenced unchecked, so the key must hold valid JSON.
  Json StoredLevels() { return *ParseJson(Prefs().GetString("levels")); }
  // A stored profile that has played the modes, with this "levels" text.
  void StoredWithLevels(const std::string& levels, bool playedModes = true) {
    // Loading into an empty store writes a complete profile, which makes the next LoadData return
    // true. The two keys are replaced afterwards because this load writes its own values for them.
    UserData fresh;
    fresh.LoadData();
    Prefs().SetString("PlayedModes", playedModes ? "True" : "False");
    Prefs().SetString("levels", levels);
  }
};

// Entries are compared as exact text, which pins the field order and the types: level and score
// are numbers, while topToBottom and currentStars are strings.
TEST_F(ModeProgressTest, NewProfileStoresNineDefaultEntriesInTheFixedOrder) {
  UserData u;
  u.LoadData();
  Json a = StoredLevels();
  ASSERT_EQ(a.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(kModes[i]);
    EXPECT_EQ(a[i].dump(), std::string("{\"name\":\"") + kModes[i] +
                               "\",\"level\":1,\"score\":0,\"topToBottom\":\"True\",\"currentStars\":\"0\","
                               "\"finishedLevels\":[]}");
  }
  EXPECT_EQ(UserData::GetLevelName(PlayerType::Default01, World::Normal), "Default01_Normal");
}

// The stored list is out of order, holds one mode outside the fixed nine and lacks most of the
// others. Loading sorts, drops and fills in.
TEST_F(ModeProgressTest, LoadRebuildsInFixedOrderKeepsKnownModesAndDropsOthers) {
  StoredWithLevels(
      R"([{"name":"HoldPlayer_Normal","level":4,"score":30,"topToBottom":"False","currentStars":"2","finishedLevels":[1,2,3]},)"
      R"({"name":"TimePlayer_Reverse","level":9,"score":9,"topToBottom":"True","currentStars":"1","finishedLevels":[]},)"
      R"({"name":"Default01_Normal","level":2,"score":5,"topToBottom":"true","currentStars":"0","finishedLevels":[1]},)"
      R"({"name":"FlappyPlayer_Normal","level":3,"score":12,"topToBottom":"True","currentStars":"3","finishedLevels":[2]}])");
  UserData u;
  ASSERT_TRUE(u.LoadData());
  ASSERT_EQ(u.ModsLevels.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(u.ModsLevels[i].first, kModes[i]);
  // The constructor takes score before level: stored level 4 and score 30 become (30, 4, ...).
  EXPECT_EQ(*u.GetModInfo(PlayerType::HoldPlayer, World::Normal), LevelInformation(30, 4, {1, 2, 3}, false, 2));
  EXPECT_EQ(*u.GetModInfo(PlayerType::FlappyPlayer, World::Normal), LevelInformation(12, 3, {2}, true, 3));
  EXPECT_EQ(*u.GetModInfo(PlayerType::Default02, World::Normal), LevelInformation());
  // Asking for a mode without an entry gives -1 or null and leaves the list as it is.
  EXPECT_EQ(u.GetModUnlockedLevel(PlayerType::TimePlayer, World::Reverse), -1);
  EXPECT_EQ(u.GetModeEndless(PlayerType::TimePlayer, World::Reverse), -1);
  EXPECT_EQ(u.GetModFinishedLevel(PlayerType::TimePlayer, World::Reverse), nullptr);

  u.SetModCurrentStars(PlayerType::Default03, World::Normal, 1);  // any setter writes everything back
  Json a = StoredLevels();
  ASSERT_EQ(a.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(a[i]["name"], kModes[i]);
  // Entry 7 is HoldPlayer, stored first in the input. Its score and direction survive the move to
  // the new position.
  EXPECT_EQ(a[7]["score"], 30);
  EXPECT_EQ(a[7]["topToBottom"], "False");
  EXPECT_EQ(a[8]["currentStars"], "3");
  EXPECT_EQ(a[2]["currentStars"], "1");
}

TEST_F(ModeProgressTest, SettersOnlyMoveForwardExceptStars) {
  UserData u;
  u.LoadData();
  const PlayerType t = PlayerType::WallToWall;
  u.SetModEndless(t, World::Normal, 20);
  EXPECT_EQ(StoredLevels()[6]["score"], 20);
  // Deleting the keys turns them into write detectors: if a refused setter saved anything, they
  // would exist again.
  Prefs().DeleteKey("levels");
  Prefs().DeleteKey("characters");
  u.SetModEndless(t, World::Normal, 10);       // lower: nothing changes, nothing is written
  u.SetModUnlockedLevel(t, World::Normal, 1);  // not higher
  u.SetModFinishedLevel(t, World::Reverse, 1); // no such entry
  EXPECT_FALSE(Prefs().HasKey("levels"));
  EXPECT_FALSE(Prefs().HasKey("characters"));
  EXPECT_EQ(u.GetModeEndless(t, World::Normal), 20);

  // 3 is above the default level 1, so this call is accepted and brings the deleted keys back.
  u.SetModUnlockedLevel(t, World::Normal, 3);
  EXPECT_EQ(Prefs().GetString("characters"), "[0]");  // all lists written, not only "levels"
  // Finishing the same level twice must leave one entry, as the {2} below shows.
  u.SetModFinishedLevel(t, World::Normal, 2);
  u.SetModFinishedLevel(t, World::Normal, 2);
  u.SetModCurrentStars(t, World::Normal, 3);
  u.SetModCurrentStars(t, World::Normal, 1);  // stars may go down
  // Score 20 survived the attempt to set 10, level 3 was accepted, and the stars hold the last
  // value, 1, not the highest.
  EXPECT_EQ(*u.GetModInfo(t, World::Normal), LevelInformation(20, 3, {2}, true, 1));
  EXPECT_EQ(StoredLevels()[6]["finishedLevels"], Json::parse("[2]"));
}

// Two ways to lose the stored progress: the PlayedModes flag is False, or the text is not a JSON
// list.
TEST_F(ModeProgressTest, UnplayedModesOrUnreadableTextLoadTheDefaults) {
  const std::string played = R"([{"name":"Default01_Normal","level":5,"score":50,"topToBottom":"True","currentStars":"1","finishedLevels":[]}])";
  struct Case {
    const char* name;
    std::string text;
    bool playedModes;
  };
  // The first case has perfectly readable text with level 5, yet level 1 is loaded because the
  // flag alone decides. The last case is valid JSON of the wrong shape.
  for (const Case& c : {Case{"modes not played", played, false}, Case{"not JSON", "[{", true},
                        Case{"not a list", "{}", true}}) {
    SCOPED_TRACE(c.name);
    // An empty store makes the helper's own load a first launch, so no case inherits from the one
    // before.
    Prefs().DeleteAll();
    StoredWithLevels(c.text, c.playedModes);
    UserData u;
    ASSERT_TRUE(u.LoadData());
    EXPECT_EQ(*u.GetModInfo(PlayerType::Default01, World::Normal), LevelInformation());
    // The defaults are also written back, so the unusable text is replaced in the store.
    Json a = StoredLevels();
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[0]["level"], 1);
  }
  // A name stored twice keeps the first entry.
  Prefs().DeleteAll();
  // The entries carry only a name and a level, and the level is still read: 5 wins over the later
  // 7.
  StoredWithLevels(R"([{"name":"Default01_Normal","level":5},{"name":"Default01_Normal","level":7}])");
  UserData u;
  u.LoadData();
  EXPECT_EQ(u.GetModUnlockedLevel(PlayerType::Default01, World::Normal), 5);
}

}  // namespace
}  // namespace zorbly
