// The stored profile: first launch, reloads, migrations and values that do not parse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "../core/spine_test_support.h"
#include "platform/io/LogCapture.h"
#include "platform/services/DeviceClock.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

class UserDataTest : public testing::SpineTest {
 protected:
  // A stored profile as an older version might have left it: the marker key and whatever
  // the case adds.
  void StoredProfile() {
    // The score of 40 and the 77 coins differ from a new profile's 0, so a test can tell kept
    // values from reset ones.
    Prefs().SetInt("MaxScore", 40);
    Prefs().SetInt("TotalLogin", 4);
    Prefs().SetInt("TotalCoins", 77);
    Prefs().SetInt("CoinMultiplier", 3);
    Prefs().SetInt("CohortId", 1);
    // Default02 is deliberately not the fallback type, Default01, so losing this key would show.
    Prefs().SetString("UserDefaultPlayer", "Default02");
    Prefs().SetString("FreeGiftTime", DateTime::FromUnixSeconds(1767225600, DateTimeKind::Utc).ToBinaryText());
    // Booleans are stored as the texts True and False, not as integers.
    for (const char* k : {"rated", "Reviewed", "FirstFreeStars", "PlayedModes", "FirstGiftOpened"})
      Prefs().SetString(k, "False");
    for (const char* k : {"MusicOn", "SoundOn", "DisplayModeLabel", "FisrtTimeInDoubleTap", "PlayedTutorial", "isVibrationOn"})
      Prefs().SetString(k, "True");
    Prefs().SetString("characters", "[0,4]");
    Prefs().SetString("CompletedLevels", "[1,2]");
    // CompletedChTutorial is not set here; the flag test below relies on it being absent.
    Prefs().SetString("CompletedExtremeLevels", "[]");
  }
};

// One row of the expected store. The value is text for both kinds, so a single table covers
// integers and strings; kind tells the loop which getter to use.
struct KeyForm {
  const char* key;
  const char* kind;
  const char* value;  // as GetString / the integer's text
};

// LoadData returns false for a new profile but still writes it, and counts the launch as a login,
// so TotalLogin is already 1.
TEST_F(UserDataTest, FirstLaunchWritesEveryKeyWithItsNewProfileValueAndForm) {
  UserData u;
  EXPECT_FALSE(u.LoadData());
  const KeyForm expected[] = {
      {"MaxScore", "int", "0"},          {"UnlockedLevel", "int", "1"},       {"UnlockedExtremeLevel", "int", "1"},
      {"TotalCoins", "int", "0"},        {"rated", "text", "False"},          {"FirstFreeStars", "text", "False"},
      {"GameModeTaps", "int", "0"},      {"LastTimeGift", "int", "0"},        {"MusicOn", "text", "True"},
      {"SoundOn", "text", "True"},       {"MusicTrack", "int", "0"},          {"TotalLogin", "int", "1"},
      {"TotalGamesPlayed", "int", "0"},  {"CurrentCharacter", "int", "0"},    {"CharacterBatch", "int", "0"},
      {"CoinMultiplier", "int", "3"},    {"Reviewed", "text", "False"},       {"PlayedModes", "text", "False"},
      {"FirstGiftOpened", "text", "False"}, {"DisplayModeLabel", "text", "True"}, {"FisrtTimeInDoubleTap", "text", "True"},
      {"NotificationPopupStatus", "int", "0"}, {"doubleTapTimesViewed", "int", "0"}, {"isVibrationOn", "text", "True"},
      {"EnableABTesting", "int", "1"},   {"PlayedTutorial", "text", "True"},  {"characters", "text", "[0]"},
      {"CompletedLevels", "text", "[]"}, {"CompletedExtremeLevels", "text", "[]"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    // The kind is settled first because it picks the getter on the next line; an integer stored as
    // text must fail here.
    ASSERT_EQ(Prefs().KindOf(e.key), std::optional<std::string>(e.kind));
    std::string v = std::string(e.kind) == "int" ? std::to_string(Prefs().GetInt(e.key)) : Prefs().GetString(e.key);
    EXPECT_EQ(v, e.value);
  }
  // These stay absent on a first launch. A later load can then tell that no value was stored, and
  // gives cohortId -1, for example.
  for (const char* absent : {"CohortId", "MainEndless", "UserDefaultPlayer", "CurrentPlayerType", "CompletedChTutorial"})
    EXPECT_FALSE(Prefs().HasKey(absent)) << absent;

  // The gift time: a local time, stored as the decimal binary form (kind 2 sets the top bit).
  ASSERT_EQ(Prefs().KindOf("FreeGiftTime"), std::optional<std::string>("text"));
  auto gift = DateTime::FromBinaryText(Prefs().GetString("FreeGiftTime"));
  ASSERT_TRUE(gift);
  EXPECT_EQ(gift->kind, DateTimeKind::Local);
  // The five seconds allow for the time that passes between the load and this check.
  EXPECT_NEAR(gift->ToUnixSeconds(), DeviceClock::Now(), 5.0);
  // The kind sits in the two highest bits. Kind 2 sets the top one, which makes the signed 64-bit
  // number negative, hence the leading minus.
  EXPECT_EQ(Prefs().GetString("FreeGiftTime")[0], '-');

  // The size is asserted before indexing: a first launch sends exactly one analytics record.
  ASSERT_EQ(Analytics().Records().size(), 1u);
  EXPECT_EQ(Analytics().Records()[0].name, "qelvo.MainEndlessName");
  ASSERT_EQ(Analytics().Records()[0].params.size(), 1u);
  EXPECT_EQ(Analytics().Records()[0].params[0].key, "PrincipalEndless");
  EXPECT_EQ(std::get<std::string>(Analytics().Records()[0].params[0].value), "");
  EXPECT_EQ(u.coinMultiplier, 3);
  EXPECT_EQ(u.characters, std::vector<int>{0});
}

// The setters are followed by no save call, so whatever the second object finds must have been
// written by the setters themselves.
TEST_F(UserDataTest, SecondLoadKeepsEverythingAndCountsALogin) {
  UserData first;
  first.LoadData();
  first.SetTotalCoins(90);
  first.SetRated(true);
  first.UnlockCharacter(7);
  first.AddLevelFinished(3);
  first.SetCurrentPlayerType(PlayerType::WallToWall);
  first.SetMainEndless("Levels/E");
  first.SetCohortId(1);
  // Taken before the second load, so that comparing the text afterwards shows whether loading
  // moved or re-encoded the gift time.
  std::string gift = Prefs().GetString("FreeGiftTime");

  UserData second;
  EXPECT_TRUE(second.LoadData());
  // The first load counted 1, the second makes it 2, both in memory and in the store.
  EXPECT_EQ(second.totalLogin, 2);
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), 2);
  EXPECT_EQ(second.totalCoins, 90);
  EXPECT_TRUE(second.rated);
  // Character 0 comes from the new profile and 7 is appended after it.
  EXPECT_EQ(second.characters, (std::vector<int>{0, 7}));
  EXPECT_EQ(second.levelFinished, std::vector<int>{3});
  EXPECT_EQ(second.CurrentPlayerType(), PlayerType::WallToWall);
  EXPECT_EQ(second.mainEndless, "Levels/E");
  EXPECT_EQ(second.cohortId, 1);
  EXPECT_EQ(second.coinMultiplier, 3);
  EXPECT_TRUE(second.playedTutorial);
  EXPECT_EQ(second.openGiftTimer, first.openGiftTimer);
  EXPECT_EQ(Prefs().GetString("FreeGiftTime"), gift);
}

// The player type is stored by name under UserDefaultPlayer; an older key, CurrentPlayerType,
// holds an integer. Loading uses a known name, otherwise a valid integer, otherwise Default01.
TEST_F(UserDataTest, PlayerTypeMigrationAndMissingKeys) {
  struct Case {
    const char* name;
    // nullopt means the key is missing altogether, for both fields.
    std::optional<std::string> userDefault;
    std::optional<int> oldInt;
    PlayerType expected;
  };
  // The old integers map to types by number: 7 gives HoldPlayer and 6 gives WallToWall. 42 matches
  // no type and ends at Default01, as does the unknown name.
  const Case cases[] = {
      {"by name", "HoldPlayer", std::nullopt, PlayerType::HoldPlayer},
      {"old integer 7", std::nullopt, 7, PlayerType::HoldPlayer},
      {"empty name, old integer 6", "", 6, PlayerType::WallToWall},
      {"neither", std::nullopt, std::nullopt, PlayerType::Default01},
      {"unknown name", "Bouncer", std::nullopt, PlayerType::Default01},
      {"old integer out of range", std::nullopt, 42, PlayerType::Default01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs().DeleteAll();
    StoredProfile();
    // StoredProfile has already set a valid name, which would win over the integer, so it is
    // removed before the case adds its own.
    Prefs().DeleteKey("UserDefaultPlayer");
    if (c.userDefault) Prefs().SetString("UserDefaultPlayer", *c.userDefault);
    if (c.oldInt) Prefs().SetInt("CurrentPlayerType", *c.oldInt);
    UserData u;
    ASSERT_TRUE(u.LoadData());
    EXPECT_EQ(u.CurrentPlayerType(), c.expected);
    // The result is written back by name and the old key removed, so the next load finds only the
    // new form.
    EXPECT_EQ(Prefs().GetString("UserDefaultPlayer"), ToString(c.expected));
    EXPECT_FALSE(Prefs().HasKey("CurrentPlayerType"));
  }

  Prefs().DeleteAll();
  StoredProfile();
  // Missing keys are not all treated alike: the cohort becomes -1, while vibration becomes true
  // and is stored again.
  Prefs().DeleteKey("CohortId");
  Prefs().DeleteKey("isVibrationOn");
  UserData u;
  ASSERT_TRUE(u.LoadData());
  EXPECT_EQ(u.cohortId, -1);
  EXPECT_TRUE(u.isVibrationOn);
  EXPECT_EQ(Prefs().GetString("isVibrationOn"), "True");
}

// Ordinary booleans are read without regard to case, whereas the tutorial flag has its own,
// stricter form.
TEST_F(UserDataTest, BooleanTextsAndTheChTutorialFlag) {
  struct Case {
    const char* stored;
    bool rated;
  };
  for (const Case& c : {Case{"true", true}, Case{"TRUE", true}, Case{"True", true}, Case{"fAlSe", false}}) {
    SCOPED_TRACE(c.stored);
    Prefs().DeleteAll();
    StoredProfile();
    Prefs().SetString("rated", c.stored);
    UserData u;
    u.LoadData();
    EXPECT_EQ(u.rated, c.rated);
  }
  // Only the exact text Yes counts as completed; yes in lower case does not.
  for (auto [text, expected] : {std::pair<const char*, bool>{"Yes", true}, {"yes", false}, {"No", false}}) {
    Prefs().DeleteAll();
    StoredProfile();
    Prefs().SetString("CompletedChTutorial", text);
    UserData u;
    u.LoadData();
    EXPECT_EQ(u.completedChTutorial, expected) << text;
  }
  Prefs().DeleteAll();
  StoredProfile();
  UserData u;
  u.LoadData();
  // A missing flag reads as false, and loading does not create the key.
  EXPECT_FALSE(u.completedChTutorial);
  EXPECT_FALSE(Prefs().HasKey("CompletedChTutorial"));
}

// Each case damages one key of a good profile. Loading must log an error, repair that key in the
// store and leave its neighbours alone.
TEST_F(UserDataTest, UnreadableOrMissingValuesFallBackToTheNewProfileValueAndKeepTheRest) {
  struct Case {
    const char* key;
    std::optional<std::string> stored;  // nullopt: key missing
    std::string storedAfter;
  };
  // Unreadable takes several forms: a word or digit that is no boolean, broken JSON, and valid
  // JSON that is not a list, such as an object or null.
  const Case cases[] = {
      {"rated", "maybe", "False"},
      {"MusicOn", std::nullopt, "True"},
      {"PlayedTutorial", "", "True"},
      {"FisrtTimeInDoubleTap", "1", "True"},
      {"characters", "[1,", "[0]"},
      {"characters", "{\"a\":1}", "[0]"},
      {"CompletedLevels", std::nullopt, "[]"},
      {"CompletedExtremeLevels", "null", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.value_or("<missing>"));
    Prefs().DeleteAll();
    StoredProfile();
    if (c.stored) Prefs().SetString(c.key, *c.stored);
    else Prefs().DeleteKey(c.key);
    // Capture starts after the profile is prepared, so the errors checked below come from this
    // load.
    LogCapture log;
    UserData u;
    ASSERT_TRUE(u.LoadData());
    // The search includes the quotes, so the message must name the exact key, not merely contain
    // its letters.
    EXPECT_TRUE(log.Contains(std::string("\"") + c.key + "\"")) << "no error names the key";
    EXPECT_FALSE(log.errors.empty());
    EXPECT_EQ(Prefs().GetString(c.key), c.storedAfter);
    // The rest of the profile is kept.
    EXPECT_EQ(u.totalCoins, 77);
    // 40 and Default02 come from StoredProfile and differ from the defaults, so a reset of the
    // whole profile would fail here.
    EXPECT_EQ(u.maxScore, 40);
    EXPECT_EQ(u.CurrentPlayerType(), PlayerType::Default02);
  }

  // The last value is -2^62. Read as unsigned bits it is 3 * 2^62: both top bits set, which is
  // kind 3, with zero ticks. That kind is refused.
  for (const char* gift : {"soon", "", "-4611686018427387904" /* kind 3 */}) {
    SCOPED_TRACE(gift);
    Prefs().DeleteAll();
    StoredProfile();
    Prefs().SetString("FreeGiftTime", gift);
    LogCapture log;
    UserData u;
    ASSERT_TRUE(u.LoadData());
    EXPECT_TRUE(log.Contains("\"FreeGiftTime\""));
    // An unreadable gift time becomes the current time, and the next check confirms that the
    // stored text can be read again.
    EXPECT_NEAR(u.openGiftTimer.ToUnixSeconds(), DeviceClock::Now(), 5.0);
    ASSERT_TRUE(DateTime::FromBinaryText(Prefs().GetString("FreeGiftTime")));
    EXPECT_EQ(u.totalCoins, 77);
  }

  Prefs().DeleteAll();
  StoredProfile();
  Prefs().DeleteKey("CoinMultiplier");  // would make every score a division by zero
  UserData u;
  u.LoadData();
  // The repaired multiplier has to reach both the object and the store.
  EXPECT_EQ(u.coinMultiplier, 3);
  EXPECT_EQ(Prefs().GetInt("CoinMultiplier"), 3);
}

// The store is read right after the calls, with no save in between.
TEST_F(UserDataTest, ListsHoldNoDuplicatesAndAreWrittenAtOnce) {
  UserData u;
  u.LoadData();
  u.UnlockCharacter(3);
  u.UnlockCharacter(3);
  EXPECT_EQ(Prefs().GetString("characters"), "[0,3]");
  u.AddLevelFinished(5);
  u.AddLevelFinished(2);
  u.AddLevelFinished(5);
  // Levels stay in the order they were finished, unsorted, and finishing 5 again neither adds nor
  // moves it.
  EXPECT_EQ(Prefs().GetString("CompletedLevels"), "[5,2]");
  u.AddExtremeLevel(1);
  EXPECT_EQ(Prefs().GetString("CompletedExtremeLevels"), "[1]");
}

TEST(DateTimeTest, BinaryFormKeepsTicksAndKind) {
  // 2026-01-01T00:00:00Z.
  DateTime utc = DateTime::FromUnixSeconds(1767225600, DateTimeKind::Utc);
  // Ticks are 100 ns steps since year 1: 1767225600 s is 17672256000000000 ticks, plus
  // 621355968000000000 for the time up to 1970.
  EXPECT_EQ(utc.ticks, 639028224000000000LL);
  // 2^62 is 4611686018427387904; adding the ticks gives this text.
  EXPECT_EQ(utc.ToBinaryText(), "5250714242427387904");  // ticks | 1 << 62
  EXPECT_EQ(DateTime::FromBinaryText("5250714242427387904"), utc);

  // A local time is stored as UTC ticks with kind 2, whatever the zone, and read back local.
  const char* oldTz = std::getenv("TZ");
  // Copied, because the pointer from getenv may stop being valid once setenv changes the variable.
  std::string saved = oldTz ? oldTz : "";
  // The sign in a POSIX TZ value is reversed: JST-9 means nine hours ahead of UTC.
  setenv("TZ", "JST-9", 1);
  // Makes the C library read TZ again; without it the conversions could still use the previous
  // zone.
  tzset();
  DateTime local = DateTime::FromUnixSeconds(1767225600, DateTimeKind::Local);
  // In memory the ticks are local time, so they are nine hours ahead of the UTC value.
  EXPECT_EQ(local.ticks, 639028224000000000LL + 9LL * 3600 * 10'000'000);
  // The nine hours are gone again in the stored form: -2^63 plus the UTC ticks 639028224000000000.
  EXPECT_EQ(local.ToBinaryText(), "-8584343812854775808");
  auto back = DateTime::FromBinaryText("-8584343812854775808");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, local);
  EXPECT_DOUBLE_EQ(back->ToUnixSeconds(), 1767225600.0);
  // TZ belongs to the whole process, so it is restored for later tests, and removed again if it
  // was not set before.
  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  // Refused are trailing characters, a number too large for 64 bits, and one tick past the largest
  // date.
  EXPECT_FALSE(DateTime::FromBinaryText("12x"));
  EXPECT_FALSE(DateTime::FromBinaryText("99999999999999999999999"));
  EXPECT_FALSE(DateTime::FromBinaryText(std::to_string(DateTime::kMaxTicks + 1)));
}

}  // namespace
}  // namespace zorbly
