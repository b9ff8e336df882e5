#pragma once
// The component that owns the game: it sets the process up, creates and loads the profile,
// assigns a new player to an A/B cohort, and is the shared point through which pages,
// services and play-field components reach the profile, the coins, the best score, the
// services and the state of the current run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Descriptors.h"
#include "core/LevelInfo.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class UserData;
class PlayerManager;
class SocialManager;
class AdsManager;
class NetworkAvailable;
class LevelLoader;
class EnvironmentManager;
class AudioManager;
class LayerPrefab;

class GameManager : public Component {
 public:
  GameManager() = default;

  static GameManager* Instance() { return instance; }

  // ---- configured ----
  DesignModesInfo defaultSettings;
  std::vector<DesignModesInfo> cohortList;
  // When the scene lists no cohorts, they and the default settings come from this config
  // asset (assets/config/NAME.json).
  std::string cohortsConfig = "config/cohorts";
  // Services and world parts built elsewhere, named by scene data; calls through an empty one
  // are skipped.
  Ref<SocialManager> social;
  Ref<AdsManager> adsManager;
  Ref<NetworkAvailable> network;
  Ref<LevelLoader> levelLoader;
  Ref<EnvironmentManager> environment;
  Ref<AudioManager> audioManager;

  int FirstGiftCoins = 125;
  int GiftCoins = 25;
  int CoinsToBuyCharacter = 120;
  float deathTime = 5;
  int storeBtnAnimStartSession = 2;
  int storeBtnAnimEndSession = 8;

  // ---- state ----
  std::shared_ptr<UserData> userData;
  bool hasSavedGames = false;
  LevelInfoPtr MainEndlessLevel;
  // Set from the command line (--player-type, and --level, in the main scene): the course behind
  // the main page is this player type's endless course (or the level named), played with that
  // type's controller, so a mode can be tried and played headless without its page.
  static inline std::optional<PlayerType> mainPlayerTypeOverride;
  static inline std::optional<std::string> mainLevelOverride;
  Ref<PlayerManager> playerManager;
  int bestScore = 0;
  int totalCoins = 0;
  // The profile's coin factor, 3 (a new profile stores it; an unusable stored one is reset to
  // it): each pass's points are multiplied by it into the run's coins, and the score is those
  // coins divided by it. Not PlayerManager::coinMultiplier, the points (1 or 2) of one pass.
  int CoinMultiplier = 1;
  int PlaysLost = 0;
  int PlaysWon = 0;
  int playedGames = 0;
  bool newBestScore = false;
  // The social-network stand-in reports itself initialised once its start has run.
  bool socialSdkInitialised = false;

  // Run state.
  LevelInfoPtr currentLevel;
  int levelCollectCoins = 0;
  int passedBaskets = 0;
  bool fromCheckpoint = false;
  bool FromGame = false;
  bool fromTutorial = false;
  Ref<LayerPrefab> deathLayer;
  LevelParameters currentPageLevel;

  // ---- settings and cohort queries ----
  bool CanVibrate() const;
  bool UseSwishAnim() const;
  const PlayerSkin& GetCurrentModePlayerSkin() const;
  const DesignModesInfo& GetCohortModeById(int id) const;
  // defaultSettings for cohort id -1, else the cohort at that position.
  const DesignModesInfo& CohortSettings() const;
  bool PlayBtnAnim() const;

  // ---- coins and characters ----
  int TotalCoins() const { return totalCoins; }
  int LevelCollectCoins() const { return levelCollectCoins; }
  int BestScore() const { return bestScore; }
  int PlayedGames() const { return playedGames; }
  // Only a higher score is kept, stored and posted.
  void SetBestScore(int value);
  int ActualScore() const;
  void AddFreeStars(int n);
  void BuyCharacter(int index);
  void UnlockCharacter(int index);
  void SetPlayerSkin(int index);

  // ---- other operations ----
  void LoadDefault();
  void PlayMainEndless();
  void SetLevelTarget(Transform* target);
  void RegisterGiftNotification();
  void DebugChangeEnvironmentColor(const std::string& r, const std::string& g, const std::string& b);
  void DebugChangeEnvironmentColor(Color c);

  // ---- run handlers (event bus) ----
  void OnPlayerCreated(PlayerManager* _playerManager);
  void OnPlayerCollectCoin(int points);
  void OnPlayerDead();
  void OnStartGame(const LevelInfoPtr& info, bool main);
  void OnLevelFinish();
  void CheckPlayerDead(const std::string& layerName);
  // The continue-or-end decision, one second after a death.
  void AfterPlayerDeath();
  // Ends the run; also the cancel callback of the continue popup.
  void GameOver();
  // The finish analytics, sent by OnLevelFinish.
  void CheckFinishLevel();
  // Name of the player manager's current skin; empty without a player manager.
  std::string CurrentCharacterName() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  // Quitting in the middle of a run (the window's close button, SIGTERM, SIGINT, a script's
  // quit) keeps what the run earned: its coins, and a new best on the main endless course.
  void OnApplicationQuit() override;
  // Between the start of a run and its game over or finish.
  bool RunInProgress() const { return runInProgress_; }

 private:
  void LoadCohortConfig();
  void ApplySettings(const DesignModesInfo& s, bool announce);
  void BuildMainEndlessLevel();
  // Points each design skin's environment at the scene's "/EnvironmentSkins/<name>".
  void ResolveCohortEnvironments();
  void OfferContinue();
  void ResetEnvironmentPosition();

  static GameManager* instance;
  bool isInstance_ = false;
  bool runInProgress_ = false;
  int dumpProvider_ = 0;
};

}  // namespace zorbly
