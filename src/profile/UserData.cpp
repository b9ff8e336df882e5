/*
 * Moves the player's profile between memory and the settings store. LoadData picks the path:
 * without a stored profile LoadDefaultData fills it through the setters inside one batch,
 * otherwise LoadUserData reads the keys and puts a usable value in place of many that are missing
 * or unreadable. Booleans travel as text and the three number lists as JSON text, so each has a
 * writing and a reading helper that must agree on the form. ReadBool and ReadIntList write a
 * fallback back when they use one, so the next load finds it stored. Mode progress takes its own
 * way through InitModLevels, SaveModLevels and LoadModLevels, which are called from here at fixed
 * points.
 */
#include "profile/UserData.h"

#include <algorithm>
#include <cctype>

#include "core/Saturating.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/TrustedClock.h"
#include "platform/store/SettingsStore.h"

namespace zorbly {

// ParseBoolText must accept both words, since ReadBool takes any other text for unreadable and
// replaces it with its fallback.
const char* BoolText(bool v) { return v ? "True" : "False"; }

// Leaves `out` untouched when it returns false. The whole text has to match: "TRUE" gives true,
// while "true " with a trailing space fails on its length.
bool ParseBoolText(std::string_view text, bool& out) {
  auto equalsNoCase = [&](std::string_view word) {
    // Equal lengths are checked first, so the loop can index both texts with the same i.
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    // Only the stored text is lowered, so the words passed in below have to be in lower case.
    return true;
  };
  if (equalsNoCase("true")) {
    out = true;
    return true;
  }
  if (equalsNoCase("false")) {
    out = false;
    return true;
  }
  return false;
}

namespace {

namespace keys {
// The profile's keys in the settings store, each spelt once: the setters write them, the
// loader reads them.
constexpr const char* MaxScore = "MaxScore";
// Belongs to currentUnlockedLevel; the key and the field differ in name, as they also do for
// LastTimeGift, FreeGiftTime, EnableABTesting, CompletedLevels and CompletedExtremeLevels.
constexpr const char* UnlockedLevel = "UnlockedLevel";
constexpr const char* UnlockedExtremeLevel = "UnlockedExtremeLevel";
constexpr const char* TotalCoins = "TotalCoins";
constexpr const char* rated = "rated";
constexpr const char* FirstFreeStars = "FirstFreeStars";
constexpr const char* GameModeTaps = "GameModeTaps";
constexpr const char* LastTimeGift = "LastTimeGift";
constexpr const char* MusicOn = "MusicOn";
constexpr const char* SoundOn = "SoundOn";
constexpr const char* MusicTrack = "MusicTrack";
constexpr const char* TotalLogin = "TotalLogin";
constexpr const char* TotalGamesPlayed = "TotalGamesPlayed";
constexpr const char* CurrentCharacter = "CurrentCharacter";
constexpr const char* CharacterBatch = "CharacterBatch";
constexpr const char* CoinMultiplier = "CoinMultiplier";
constexpr const char* Reviewed = "Reviewed";
constexpr const char* FreeGiftTime = "FreeGiftTime";
constexpr const char* PlayedModes = "PlayedModes";
constexpr const char* FirstGiftOpened = "FirstGiftOpened";
constexpr const char* DisplayModeLabel = "DisplayModeLabel";
// The spelling is part of the saved data. With another one the loader would find the key missing
// and put the flag back to true.
constexpr const char* FisrtTimeInDoubleTap = "FisrtTimeInDoubleTap";
constexpr const char* NotificationPopupStatus = "NotificationPopupStatus";
constexpr const char* doubleTapTimesViewed = "doubleTapTimesViewed";
constexpr const char* isVibrationOn = "isVibrationOn";
constexpr const char* EnableABTesting = "EnableABTesting";
constexpr const char* PlayedTutorial = "PlayedTutorial";
constexpr const char* CohortId = "CohortId";
constexpr const char* MainEndless = "MainEndless";
constexpr const char* UserDefaultPlayer = "UserDefaultPlayer";
// Holds the player type as an integer. It is read, and then deleted, only when UserDefaultPlayer
// gives no usable name; SetCurrentPlayerType writes the name under UserDefaultPlayer instead.
constexpr const char* CurrentPlayerType = "CurrentPlayerType";
constexpr const char* CompletedChTutorial = "CompletedChTutorial";
constexpr const char* characters = "characters";
constexpr const char* CompletedLevels = "CompletedLevels";
constexpr const char* CompletedExtremeLevels = "CompletedExtremeLevels";
}  // namespace keys

// Booleans are stored as strings, not as integers, so they have to be read with ReadBool and not
// with GetInt.
void WriteBool(const char* key, bool v) { Prefs().SetString(key, BoolText(v)); }

std::string IntListText(const std::vector<int>& v) {
  // Starting from an explicit array makes an empty list come out as a JSON list too, which
  // ReadIntList accepts; a null value would be refused there.
  Json a = Json::array();
  for (int i : v) a.push_back(i);
  return DumpCompact(a);
}

// Keeps the order of first insertion and ignores a repeat. The search is linear, which suits short
// lists.
void AppendUnique(std::vector<int>& v, int x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

// The gift timer's clock. The device clock is what the tamper-resistant clock builds on;
// the timer is kept as a local time, as the gift page compares it with local times.
DateTime GiftClockNow() { return DateTime::FromUnixSeconds(TrustedClock::Now(), DateTimeKind::Local); }

}  // namespace

// ---- setters: field, then the key at once ----
void UserData::SetMaxScore(int v) { maxScore = v; Prefs().SetInt(keys::MaxScore, v); }
void UserData::SetCurrentUnlockedLevel(int v) { currentUnlockedLevel = v; Prefs().SetInt(keys::UnlockedLevel, v); }
void UserData::SetUnlockedExtremeLevel(int v) { unlockedExtremeLevel = v; Prefs().SetInt(keys::UnlockedExtremeLevel, v); }
void UserData::SetTotalCoins(int v) { totalCoins = v; Prefs().SetInt(keys::TotalCoins, v); }
void UserData::SetRated(bool v) { rated = v; WriteBool(keys::rated, v); }
void UserData::SetFirstFreeStars(bool v) { firstFreeStars = v; WriteBool(keys::FirstFreeStars, v); }
void UserData::SetGameModeTaps(int v) { gameModeTaps = v; Prefs().SetInt(keys::GameModeTaps, v); }
void UserData::SetLastTimeFreeGift(int v) { lastTimeFreeGift = v; Prefs().SetInt(keys::LastTimeGift, v); }
// The listener gets the opposite of the switch: SetMusicOn(false) calls it with true. It runs
// after the field and the key are set, so it can already read the new state. The check is needed
// because calling an empty std::function throws.
void UserData::SetMusicOn(bool v) {
  musicOn = v;
  WriteBool(keys::MusicOn, v);
  if (musicStoppedByUser) musicStoppedByUser(!v);
}
// Works as SetMusicOn does, with its own key and its own listener.
void UserData::SetSoundOn(bool v) {
  soundOn = v;
  WriteBool(keys::SoundOn, v);
  if (soundStoppedByUser) soundStoppedByUser(!v);
}
void UserData::SetMusicTrack(int v) { musicTrack = v; Prefs().SetInt(keys::MusicTrack, v); }
void UserData::SetTotalLogin(int v) { totalLogin = v; Prefs().SetInt(keys::TotalLogin, v); }
void UserData::SetTotalGamesPlayed(int v) { totalGamesPlayed = v; Prefs().SetInt(keys::TotalGamesPlayed, v); }
void UserData::SetCurrentCharacter(int v) { currentCharacter = v; Prefs().SetInt(keys::CurrentCharacter, v); }
void UserData::SetCharacterBatch(int v) { characterBatch = v; Prefs().SetInt(keys::CharacterBatch, v); }
void UserData::SetCoinMultiplier(int v) { coinMultiplier = v; Prefs().SetInt(keys::CoinMultiplier, v); }
void UserData::SetReviewed(bool v) { reviewed = v; WriteBool(keys::Reviewed, v); }
// The time is stored as text, and LoadUserData reads it back with FromBinaryText; the two forms
// have to stay a pair.
void UserData::SetOpenGiftTimer(DateTime v) { openGiftTimer = v; Prefs().SetString(keys::FreeGiftTime, v.ToBinaryText()); }
void UserData::SetPlayedModes(bool v) { playedModes = v; WriteBool(keys::PlayedModes, v); }
void UserData::SetFirstGiftOpened(bool v) { firstGiftOpened = v; WriteBool(keys::FirstGiftOpened, v); }
void UserData::SetDisplayModeLabel(bool v) { displayModeLabel = v; WriteBool(keys::DisplayModeLabel, v); }
void UserData::SetFisrtTimeInDoubleTap(bool v) { fisrtTimeInDoubleTap = v; WriteBool(keys::FisrtTimeInDoubleTap, v); }
void UserData::SetNotificationPopupStatus(int v) { notificationPopupStatus = v; Prefs().SetInt(keys::NotificationPopupStatus, v); }
void UserData::SetDoubleTapTimesViewed(int v) { doubleTapTimesViewed = v; Prefs().SetInt(keys::doubleTapTimesViewed, v); }
void UserData::SetIsVibrationOn(bool v) { isVibrationOn = v; WriteBool(keys::isVibrationOn, v); }
// Unlike the other switches this one is kept as the integer 1 or 0, and the loader reads it with
// GetInt. IsABTestingEnabled is true for exactly 1, so any other stored number counts as off.
void UserData::SetIsABTestingEnabled(bool v) { isABTestingEnabled = v ? 1 : 0; Prefs().SetInt(keys::EnableABTesting, isABTestingEnabled); }
void UserData::SetPlayedTutorial(bool v) { playedTutorial = v; WriteBool(keys::PlayedTutorial, v); }
void UserData::SetCohortId(int v) { cohortId = v; Prefs().SetInt(keys::CohortId, v); }
void UserData::SetMainEndless(const std::string& v) { mainEndless = v; Prefs().SetString(keys::MainEndless, v); }

// An empty name, as a new profile has until a type is set, also ends up as Default01 when it does
// not parse.
PlayerType UserData::CurrentPlayerType() const {
  PlayerType t = PlayerType::Default01;
  if (!TryParseEnum(currentPlayerType, t)) return PlayerType::Default01;
  return t;
}

// Field and key get the same name, and it is never an empty one for a value outside the
// enumeration: that would send the next load to the integer key.
void UserData::SetCurrentPlayerType(PlayerType v) {
  std::string name = ToString(v);
  if (name.empty()) {  // a value outside the enumeration has no name to store
    Log::Error("UserData: player type " + std::to_string(static_cast<int>(v)) + " is not a player type; using Default01");
    name = ToString(PlayerType::Default01);
  }
  currentPlayerType = name;
  Prefs().SetString(keys::UserDefaultPlayer, name);
}

// ---- lists ----
void UserData::UnlockCharacter(int i) {
  // A character already owned returns before the store is touched. New ones go to the end, so the
  // list keeps the order in which they were won.
  if (std::find(characters.begin(), characters.end(), i) != characters.end()) return;
  characters.push_back(i);
  Prefs().SetString(keys::characters, IntListText(characters));
}

// A level finished again is not added twice, but the list is written each time. AddExtremeLevel
// does the same for its own list.
void UserData::AddLevelFinished(int level) {
  AppendUnique(levelFinished, level);
  Prefs().SetString(keys::CompletedLevels, IntListText(levelFinished));
}

void UserData::AddExtremeLevel(int level) {
  AppendUnique(extremeLevelFinished, level);
  Prefs().SetString(keys::CompletedExtremeLevels, IntListText(extremeLevelFinished));
}

// Writes only the mode progress and the lists. The single values are not repeated here because
// their setters have already stored them.
void UserData::SaveData() {
  SaveModLevels();
  Prefs().SetString(keys::characters, IntListText(characters));
  Prefs().SetString(keys::CompletedLevels, IntListText(levelFinished));
  Prefs().SetString(keys::CompletedExtremeLevels, IntListText(extremeLevelFinished));
}

// ---- loading ----
bool UserData::LoadData() {
  // MaxScore serves as the mark of a stored profile, so LoadDefaultData has to keep writing it,
  // even as 0. If this one key is gone, the defaults overwrite the rest of the progress.
  if (Prefs().HasKey(keys::MaxScore)) {
    LoadUserData();
    return true;
  }
  LoadDefaultData();
  return false;
}

void UserData::LoadDefaultData() {
  SettingsStore::Batch batch(Prefs());  // a new profile is saved whole or not at all
  // The setters below do not touch the lists, so anything from an earlier load has to be emptied
  // here.
  characters.clear();
  levelFinished.clear();
  extremeLevelFinished.clear();
  SetMaxScore(0);
  SetCurrentUnlockedLevel(1);
  SetUnlockedExtremeLevel(1);
  SetTotalCoins(0);
  SetRated(false);
  SetFirstFreeStars(false);
  SetGameModeTaps(0);
  SetLastTimeFreeGift(0);
  SetMusicOn(true);
  SetSoundOn(true);
  SetMusicTrack(0);
  // The first start counts as a login. LoadUserData adds one on each load, so the second start
  // makes it 2.
  SetTotalLogin(1);
  SetTotalGamesPlayed(0);
  SetCurrentCharacter(0);
  SetCharacterBatch(0);
  // The same value LoadUserData falls back to when the stored multiplier is below 1.
  SetCoinMultiplier(3);
  SetReviewed(false);
  SetOpenGiftTimer(GiftClockNow());
  SetPlayedModes(false);
  SetFirstGiftOpened(false);
  SetDisplayModeLabel(true);
  SetFisrtTimeInDoubleTap(true);
  SetNotificationPopupStatus(0);
  SetDoubleTapTimesViewed(0);
  SetIsVibrationOn(true);
  SetIsABTestingEnabled(true);
  // The cohort, and with it the main endless course, is applied after loading: empty here.
  Analytics().Send("qelvo.MainEndlessName", {{"PrincipalEndless", mainEndless}});
  // Has to come before SaveData, which begins by saving the mode levels.
  InitModLevels();
  SetPlayedTutorial(true);
  // Character 0 is owned from the start. It is pushed directly because SaveData writes the list
  // next; LoadUserData uses the same {0} as its fallback.
  characters.push_back(0);
  SaveData();
}

bool UserData::ReadBool(const char* key, bool fallback) {
  bool v = fallback;
  if (Prefs().HasKey(key) && ParseBoolText(Prefs().GetString(key), v)) return v;
  // The message is built before the fallback is written, since afterwards HasKey could no longer
  // tell a missing key from an unreadable one.
  Log::Error(std::string("UserData: stored \"") + key + "\" is " + (Prefs().HasKey(key) ? "unreadable" : "missing") +
             "; using " + BoolText(fallback));
  WriteBool(key, fallback);
  return fallback;
}

// Returns the stored list without repeats, or the fallback when the key is missing or its text is
// no JSON list. For example, [0, 3, 3, "x", 5] gives 0, 3, 5 and one log line. An empty stored
// list is valid and comes back empty; the fallback is not used for it.
std::vector<int> UserData::ReadIntList(const char* key, const std::vector<int>& fallback) {
  // An empty `why` means that nothing has gone wrong so far; it later becomes the reason in the
  // log line.
  std::string why = Prefs().HasKey(key) ? "" : "missing";
  std::vector<int> out;
  if (why.empty()) {
    std::string err;
    auto j = ParseJson(Prefs().GetString(key), &err);
    if (!j || !j->is_array()) {
      why = "not a JSON list";
    } else {
      bool skipped = false;
      for (const auto& e : *j) {
        if (!e.is_number_integer()) {
          skipped = true;
          continue;
        }
        AppendUnique(out, AsInt(e));
      }
      if (skipped) Log::Error(std::string("UserData: stored \"") + key + "\" holds entries that are not whole numbers; skipped");
      // The cleaned list is returned but not written back, so skipped entries stay in the store
      // until the list is next saved.
      return out;
    }
  }
  Log::Error(std::string("UserData: stored \"") + key + "\" is " + why + "; using " + IntListText(fallback));
  Prefs().SetString(key, IntListText(fallback));
  return fallback;
}

void UserData::LoadUserData() {
  SettingsStore& p = Prefs();
  characters.clear();
  levelFinished.clear();
  extremeLevelFinished.clear();
  // Emptied here so that LoadModLevels, further down, starts without entries from an earlier load.
  ModsLevels.clear();

  isABTestingEnabled = p.GetInt(keys::EnableABTesting);
  // A missing vibration key is filled in silently, while ReadBool would log it as an error.
  if (p.HasKey(keys::isVibrationOn)) isVibrationOn = ReadBool(keys::isVibrationOn, true);
  else SetIsVibrationOn(true);
  Log::Info("AB TESTING: " + std::to_string(isABTestingEnabled));
  SetMaxScore(p.GetInt(keys::MaxScore));
  playedTutorial = ReadBool(keys::PlayedTutorial, true);
  // Counts this load as a login and stores it at once. The saturating sum keeps a counter at the
  // top of the int range from overflowing.
  SetTotalLogin(SaturatingAdd(p.GetInt(keys::TotalLogin), 1));
  totalGamesPlayed = p.GetInt(keys::TotalGamesPlayed);
  currentUnlockedLevel = p.GetInt(keys::UnlockedLevel);
  unlockedExtremeLevel = p.GetInt(keys::UnlockedExtremeLevel);
  // Music and sound go through their setters, not straight into the fields, so that listeners
  // already attached hear the loaded state. They are called in the middle of the load, when fields
  // read further down, such as totalCoins, are not yet filled.
  SetMusicOn(ReadBool(keys::MusicOn, true));
  SetSoundOn(ReadBool(keys::SoundOn, true));
  musicTrack = p.GetInt(keys::MusicTrack);
  rated = ReadBool(keys::rated, false);
  reviewed = ReadBool(keys::Reviewed, false);
  totalCoins = p.GetInt(keys::TotalCoins);
  firstFreeStars = ReadBool(keys::FirstFreeStars, false);
  gameModeTaps = p.GetInt(keys::GameModeTaps);
  lastTimeFreeGift = p.GetInt(keys::LastTimeGift);
  currentCharacter = p.GetInt(keys::CurrentCharacter);
  // -1 stands for no stored cohort, which keeps it apart from a cohort numbered 0.
  cohortId = p.HasKey(keys::CohortId) ? p.GetInt(keys::CohortId) : -1;
  characterBatch = p.GetInt(keys::CharacterBatch);
  mainEndless = p.GetString(keys::MainEndless);
  coinMultiplier = p.GetInt(keys::CoinMultiplier);
  if (coinMultiplier < 1) {
    // Scores are coins divided by the multiplier: a missing or zero one would divide by zero.
    Log::Error(std::string("UserData: stored \"") + keys::CoinMultiplier + "\" " + std::to_string(coinMultiplier) +
               " is not usable; using 3");
    SetCoinMultiplier(3);
  }
  playedModes = ReadBool(keys::PlayedModes, false);
  firstGiftOpened = ReadBool(keys::FirstGiftOpened, false);
  displayModeLabel = ReadBool(keys::DisplayModeLabel, true);
  fisrtTimeInDoubleTap = ReadBool(keys::FisrtTimeInDoubleTap, true);
  notificationPopupStatus = p.GetInt(keys::NotificationPopupStatus);
  doubleTapTimesViewed = p.GetInt(keys::doubleTapTimesViewed);

  // Current player type: by name; older versions kept the enumeration value as an integer.
  currentPlayerType = p.GetString(keys::UserDefaultPlayer);
  PlayerType parsed;
  // A name that does not parse is cleared, so it takes the same path below as a missing one.
  if (!currentPlayerType.empty() && !TryParseEnum(currentPlayerType, parsed)) {
    Log::Error(std::string("UserData: stored \"") + keys::UserDefaultPlayer + "\" \"" + currentPlayerType +
               "\" is not a player type");
    currentPlayerType.clear();
  }
  if (currentPlayerType.empty()) {
    int old = p.GetInt(keys::CurrentPlayerType);
    // The integer is removed once read, as the name written below takes its place.
    p.DeleteKey(keys::CurrentPlayerType);
    PlayerType t = static_cast<PlayerType>(old);
    // The cast accepts any integer, so the name lookup is what tells whether the number is a real
    // player type.
    if (ToString(t).empty()) {
      Log::Error(std::string("UserData: stored \"") + keys::CurrentPlayerType + "\" " + std::to_string(old) +
                 " is not a player type; using Default01");
      t = PlayerType::Default01;
    }
    SetCurrentPlayerType(t);
  }

  // Only the exact text "Yes" counts, case included; this flag does not use the "True"/"False"
  // form of the others.
  completedChTutorial = p.GetString(keys::CompletedChTutorial) == "Yes";

  // A missing key and an unreadable time both end in the else branch, which stores the present
  // time as the new timer.
  if (auto t = DateTime::FromBinaryText(p.GetString(keys::FreeGiftTime))) {
    openGiftTimer = *t;
  } else {
    Log::Error(std::string("UserData: stored \"") + keys::FreeGiftTime + "\" is " +
               (p.HasKey(keys::FreeGiftTime) ? "unreadable" : "missing") +
               "; using the current time");
    SetOpenGiftTimer(GiftClockNow());
  }

  levelFinished = ReadIntList(keys::CompletedLevels, {});
  extremeLevelFinished = ReadIntList(keys::CompletedExtremeLevels, {});
  LoadModLevels();
  // The fallback {0} keeps the first character owned when the list is missing or unreadable.
  characters = ReadIntList(keys::characters, {0});
}

}  // namespace zorbly
