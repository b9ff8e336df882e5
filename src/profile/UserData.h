#pragma once
// The player's profile: progress, coins, preferences and the counters that drive offers and
// popups, kept in the settings store under fixed keys. Other code reads the fields directly
// and changes them only through the setters, each of which writes its key at once, so the
// store always mirrors the profile.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Descriptors.h"
#include "core/GameEnums.h"
#include "profile/DateTime.h"

namespace zorbly {

class UserData {
 public:
  using ModeEntry = std::pair<std::string, LevelInformation>;

  UserData() = default;

  // True when a stored profile was found ("MaxScore" present) and loaded; false when a new
  // profile was written.
  bool LoadData();
  void LoadDefaultData();
  void LoadUserData();
  // Writes "levels", "characters", "CompletedLevels" and "CompletedExtremeLevels".
  void SaveData();

  // ---- fields (read freely; change through the setters) ----
  int maxScore = 0;
  int currentUnlockedLevel = 0;
  int unlockedExtremeLevel = 0;
  int totalCoins = 0;
  bool rated = false;
  bool firstFreeStars = false;
  int gameModeTaps = 0;
  int lastTimeFreeGift = 0;
  bool musicOn = true;
  bool soundOn = true;
  int musicTrack = 0;
  int totalLogin = 0;
  int totalGamesPlayed = 0;
  int currentCharacter = 0;
  int characterBatch = 0;
  int coinMultiplier = 1;
  bool reviewed = false;
  DateTime openGiftTimer;
  bool playedModes = false;
  bool firstGiftOpened = false;
  bool displayModeLabel = true;
  bool fisrtTimeInDoubleTap = true;
  int notificationPopupStatus = 0;
  int doubleTapTimesViewed = 0;
  bool isVibrationOn = false;
  int isABTestingEnabled = 0;
  bool playedTutorial = false;
  int cohortId = 0;
  std::string mainEndless;
  std::string currentPlayerType;  // a PlayerType name
  bool completedChTutorial = false;
  std::vector<int> characters;
  std::vector<int> levelFinished;
  std::vector<int> extremeLevelFinished;
  std::vector<ModeEntry> ModsLevels;  // in insertion order; after a load always the nine modes

  // ---- properties ----
  void SetMaxScore(int v);
  void SetCurrentUnlockedLevel(int v);
  void SetUnlockedExtremeLevel(int v);
  void SetTotalCoins(int v);
  void SetRated(bool v);
  void SetFirstFreeStars(bool v);
  void SetGameModeTaps(int v);
  void SetLastTimeFreeGift(int v);
  void SetMusicOn(bool v);
  void SetSoundOn(bool v);
  void SetMusicTrack(int v);
  void SetTotalLogin(int v);
  void SetTotalGamesPlayed(int v);
  void SetCurrentCharacter(int v);
  void SetCharacterBatch(int v);
  void SetCoinMultiplier(int v);
  void SetReviewed(bool v);
  DateTime OpenGiftTimer() const { return openGiftTimer; }
  void SetOpenGiftTimer(DateTime v);
  void SetPlayedModes(bool v);
  void SetFirstGiftOpened(bool v);
  void SetDisplayModeLabel(bool v);
  void SetFisrtTimeInDoubleTap(bool v);
  void SetNotificationPopupStatus(int v);
  void SetDoubleTapTimesViewed(int v);
  void SetIsVibrationOn(bool v);
  bool IsABTestingEnabled() const { return isABTestingEnabled == 1; }
  void SetIsABTestingEnabled(bool v);
  void SetPlayedTutorial(bool v);
  void SetCohortId(int v);
  void SetMainEndless(const std::string& v);
  // Kept and stored by name; reading parses the name back (Default01 when it is not one).
  PlayerType CurrentPlayerType() const;
  void SetCurrentPlayerType(PlayerType v);

  // The audio manager listens here for the sound and music switches (argument: stopped by the
  // player, the opposite of the switch).
  std::function<void(bool)> soundStoppedByUser;
  std::function<void(bool)> musicStoppedByUser;

  // ---- lists ----
  void UnlockCharacter(int i);
  void AddLevelFinished(int level);
  void AddExtremeLevel(int level);

  // ---- mode progress ----
  static std::string GetLevelName(PlayerType type, World world);
  LevelInformation* GetModInfo(PlayerType type, World world);
  int GetModUnlockedLevel(PlayerType type, World world);
  const std::vector<int>* GetModFinishedLevel(PlayerType type, World world);
  int GetModeEndless(PlayerType type, World world);
  void SetModUnlockedLevel(PlayerType type, World world, int level);
  void SetModFinishedLevel(PlayerType type, World world, int level);
  void SetModEndless(PlayerType type, World world, int score);
  void SetModCurrentStars(PlayerType type, World world, int stars);
  void InitModLevels();
  void ReinitModLevels();
  void SaveModLevels();

  // The modes of the dictionary, in its fixed order (all in world Normal).
  static const std::vector<PlayerType>& ModeOrder();

 private:
  LevelInformation* FindMode(const std::string& key);
  void LoadModLevels();
  // Reads a stored boolean text; a missing or unreadable one becomes `fallback`, logged and
  // written back, so the rest of the profile still loads.
  bool ReadBool(const char* key, bool fallback);
  std::vector<int> ReadIntList(const char* key, const std::vector<int>& fallback);
};

// The stored form of a boolean: "True" / "False"; read back ignoring letter case.
const char* BoolText(bool v);
bool ParseBoolText(std::string_view text, bool& out);

}  // namespace zorbly
