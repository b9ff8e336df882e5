#include "profile/UserData.h"

#include <algorithm>
#include <cctype>

#include "core/Saturating.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/DeviceClock.h"
#include "platform/store/SettingsStore.h"

namespace zorbly {

const char* BoolText(bool v) { return v ? "True" : "False"; }

bool ParseBoolText(std::string_view text, bool& out) {
  auto equalsNoCase = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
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

void WriteBool(const char* key, bool v) { Prefs().SetString(key, BoolText(v)); }

std::string IntListText(const std::vector<int>& v) {
  Json a = Json::array();
  for (int i : v) a.push_back(i);
  return DumpCompact(a);
}

void AppendUnique(std::vector<int>& v, int x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

// The gift timer's clock. The device clock is what the tamper-resistant clock builds on;
// the timer is kept as a local time, as the gift page compares it with local times.
DateTime GiftClockNow() { return DateTime::FromUnixSeconds(DeviceClock::Now(), DateTimeKind::Local); }

}  // namespace

// ---- setters: field, then the key at once ----
void UserData::SetMaxScore(int v) { maxScore = v; Prefs().SetInt("MaxScore", v); }
void UserData::SetCurrentUnlockedLevel(int v) { currentUnlockedLevel = v; Prefs().SetInt("UnlockedLevel", v); }
void UserData::SetUnlockedExtremeLevel(int v) { unlockedExtremeLevel = v; Prefs().SetInt("UnlockedExtremeLevel", v); }
void UserData::SetTotalCoins(int v) { totalCoins = v; Prefs().SetInt("TotalCoins", v); }
void UserData::SetRated(bool v) { rated = v; WriteBool("rated", v); }
void UserData::SetFirstFreeStars(bool v) { firstFreeStars = v; WriteBool("FirstFreeStars", v); }
void UserData::SetGameModeTaps(int v) { gameModeTaps = v; Prefs().SetInt("GameModeTaps", v); }
void UserData::SetLastTimeFreeGift(int v) { lastTimeFreeGift = v; Prefs().SetInt("LastTimeGift", v); }
void UserData::SetMusicOn(bool v) {
  musicOn = v;
  WriteBool("MusicOn", v);
  if (musicStoppedByUser) musicStoppedByUser(!v);
}
void UserData::SetSoundOn(bool v) {
  soundOn = v;
  WriteBool("SoundOn", v);
  if (soundStoppedByUser) soundStoppedByUser(!v);
}
void UserData::SetMusicTrack(int v) { musicTrack = v; Prefs().SetInt("MusicTrack", v); }
void UserData::SetTotalLogin(int v) { totalLogin = v; Prefs().SetInt("TotalLogin", v); }
void UserData::SetTotalGamesPlayed(int v) { totalGamesPlayed = v; Prefs().SetInt("TotalGamesPlayed", v); }
void UserData::SetCurrentCharacter(int v) { currentCharacter = v; Prefs().SetInt("CurrentCharacter", v); }
void UserData::SetCharacterBatch(int v) { characterBatch = v; Prefs().SetInt("CharacterBatch", v); }
void UserData::SetCoinMultiplier(int v) { coinMultiplier = v; Prefs().SetInt("CoinMultiplier", v); }
void UserData::SetReviewed(bool v) { reviewed = v; WriteBool("Reviewed", v); }
void UserData::SetOpenGiftTimer(DateTime v) { openGiftTimer = v; Prefs().SetString("FreeGiftTime", v.ToBinaryText()); }
void UserData::SetPlayedModes(bool v) { playedModes = v; WriteBool("PlayedModes", v); }
void UserData::SetFirstGiftOpened(bool v) { firstGiftOpened = v; WriteBool("FirstGiftOpened", v); }
void UserData::SetDisplayModeLabel(bool v) { displayModeLabel = v; WriteBool("DisplayModeLabel", v); }
void UserData::SetFisrtTimeInDoubleTap(bool v) { fisrtTimeInDoubleTap = v; WriteBool("FisrtTimeInDoubleTap", v); }
void UserData::SetNotificationPopupStatus(int v) { notificationPopupStatus = v; Prefs().SetInt("NotificationPopupStatus", v); }
void UserData::SetDoubleTapTimesViewed(int v) { doubleTapTimesViewed = v; Prefs().SetInt("doubleTapTimesViewed", v); }
void UserData::SetIsVibrationOn(bool v) { isVibrationOn = v; WriteBool("isVibrationOn", v); }
void UserData::SetIsABTestingEnabled(bool v) { isABTestingEnabled = v ? 1 : 0; Prefs().SetInt("EnableABTesting", isABTestingEnabled); }
void UserData::SetPlayedTutorial(bool v) { playedTutorial = v; WriteBool("PlayedTutorial", v); }
void UserData::SetCohortId(int v) { cohortId = v; Prefs().SetInt("CohortId", v); }
void UserData::SetMainEndless(const std::string& v) { mainEndless = v; Prefs().SetString("MainEndless", v); }

PlayerType UserData::CurrentPlayerType() const {
  PlayerType t = PlayerType::Default01;
  if (!TryParseEnum(currentPlayerType, t)) return PlayerType::Default01;
  return t;
}

void UserData::SetCurrentPlayerType(PlayerType v) {
  std::string name = ToString(v);
  if (name.empty()) {  // a value outside the enumeration has no name to store
    Log::Error("UserData: player type " + std::to_string(static_cast<int>(v)) + " is not a player type; using Default01");
    name = ToString(PlayerType::Default01);
  }
  currentPlayerType = name;
  Prefs().SetString("UserDefaultPlayer", name);
}

// ---- lists ----
void UserData::UnlockCharacter(int i) {
  if (std::find(characters.begin(), characters.end(), i) != characters.end()) return;
  characters.push_back(i);
  Prefs().SetString("characters", IntListText(characters));
}

void UserData::AddLevelFinished(int level) {
  AppendUnique(levelFinished, level);
  Prefs().SetString("CompletedLevels", IntListText(levelFinished));
}

void UserData::AddExtremeLevel(int level) {
  AppendUnique(extremeLevelFinished, level);
  Prefs().SetString("CompletedExtremeLevels", IntListText(extremeLevelFinished));
}

void UserData::SaveData() {
  SaveModLevels();
  Prefs().SetString("characters", IntListText(characters));
  Prefs().SetString("CompletedLevels", IntListText(levelFinished));
  Prefs().SetString("CompletedExtremeLevels", IntListText(extremeLevelFinished));
}

// ---- loading ----
bool UserData::LoadData() {
  if (Prefs().HasKey("MaxScore")) {
    LoadUserData();
    return true;
  }
  LoadDefaultData();
  return false;
}

void UserData::LoadDefaultData() {
  SettingsStore::Batch batch(Prefs());  // a new profile is saved whole or not at all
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
  SetTotalLogin(1);
  SetTotalGamesPlayed(0);
  SetCurrentCharacter(0);
  SetCharacterBatch(0);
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
  InitModLevels();
  SetPlayedTutorial(true);
  characters.push_back(0);
  SaveData();
}

bool UserData::ReadBool(const char* key, bool fallback) {
  bool v = fallback;
  if (Prefs().HasKey(key) && ParseBoolText(Prefs().GetString(key), v)) return v;
  Log::Error(std::string("UserData: stored \"") + key + "\" is " + (Prefs().HasKey(key) ? "unreadable" : "missing") +
             "; using " + BoolText(fallback));
  WriteBool(key, fallback);
  return fallback;
}

std::vector<int> UserData::ReadIntList(const char* key, const std::vector<int>& fallback) {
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
  ModsLevels.clear();

  isABTestingEnabled = p.GetInt("EnableABTesting");
  if (p.HasKey("isVibrationOn")) isVibrationOn = ReadBool("isVibrationOn", true);
  else SetIsVibrationOn(true);
  Log::Info("AB TESTING: " + std::to_string(isABTestingEnabled));
  SetMaxScore(p.GetInt("MaxScore"));
  playedTutorial = ReadBool("PlayedTutorial", true);
  SetTotalLogin(SaturatingAdd(p.GetInt("TotalLogin"), 1));
  totalGamesPlayed = p.GetInt("TotalGamesPlayed");
  currentUnlockedLevel = p.GetInt("UnlockedLevel");
  unlockedExtremeLevel = p.GetInt("UnlockedExtremeLevel");
  SetMusicOn(ReadBool("MusicOn", true));
  SetSoundOn(ReadBool("SoundOn", true));
  musicTrack = p.GetInt("MusicTrack");
  rated = ReadBool("rated", false);
  reviewed = ReadBool("Reviewed", false);
  totalCoins = p.GetInt("TotalCoins");
  firstFreeStars = ReadBool("FirstFreeStars", false);
  gameModeTaps = p.GetInt("GameModeTaps");
  lastTimeFreeGift = p.GetInt("LastTimeGift");
  currentCharacter = p.GetInt("CurrentCharacter");
  cohortId = p.HasKey("CohortId") ? p.GetInt("CohortId") : -1;
  characterBatch = p.GetInt("CharacterBatch");
  mainEndless = p.GetString("MainEndless");
  coinMultiplier = p.GetInt("CoinMultiplier");
  if (coinMultiplier < 1) {
    // Scores are coins divided by the multiplier: a missing or zero one would divide by zero.
    Log::Error("UserData: stored \"CoinMultiplier\" " + std::to_string(coinMultiplier) + " is not usable; using 3");
    SetCoinMultiplier(3);
  }
  playedModes = ReadBool("PlayedModes", false);
  firstGiftOpened = ReadBool("FirstGiftOpened", false);
  displayModeLabel = ReadBool("DisplayModeLabel", true);
  fisrtTimeInDoubleTap = ReadBool("FisrtTimeInDoubleTap", true);
  notificationPopupStatus = p.GetInt("NotificationPopupStatus");
  doubleTapTimesViewed = p.GetInt("doubleTapTimesViewed");

  // Current player type: by name; older versions kept the enumeration value as an integer.
  currentPlayerType = p.GetString("UserDefaultPlayer");
  PlayerType parsed;
  if (!currentPlayerType.empty() && !TryParseEnum(currentPlayerType, parsed)) {
    Log::Error("UserData: stored \"UserDefaultPlayer\" \"" + currentPlayerType + "\" is not a player type");
    currentPlayerType.clear();
  }
  if (currentPlayerType.empty()) {
    int old = p.GetInt("CurrentPlayerType");
    p.DeleteKey("CurrentPlayerType");
    PlayerType t = static_cast<PlayerType>(old);
    if (ToString(t).empty()) {
      Log::Error("UserData: stored \"CurrentPlayerType\" " + std::to_string(old) + " is not a player type; using Default01");
      t = PlayerType::Default01;
    }
    SetCurrentPlayerType(t);
  }

  completedChTutorial = p.GetString("CompletedChTutorial") == "Yes";

  if (auto t = DateTime::FromBinaryText(p.GetString("FreeGiftTime"))) {
    openGiftTimer = *t;
  } else {
    Log::Error(std::string("UserData: stored \"FreeGiftTime\" is ") + (p.HasKey("FreeGiftTime") ? "unreadable" : "missing") +
               "; using the current time");
    SetOpenGiftTimer(GiftClockNow());
  }

  levelFinished = ReadIntList("CompletedLevels", {});
  extremeLevelFinished = ReadIntList("CompletedExtremeLevels", {});
  LoadModLevels();
  characters = ReadIntList("characters", {0});
}

}  // namespace zorbly
