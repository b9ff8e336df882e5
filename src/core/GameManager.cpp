#include "core/GameManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/EventManager.h"
#include "core/PlayerLink.h"
#include "core/Saturating.h"
#include "levels/LevelLoader.h"
#include "levels/environment/EnvironmentManager.h"
#include "menus/UIManager.h"
#include "platform/input/Input.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "platform/services/Device.h"
#include "profile/UserData.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/NetworkAvailable.h"
#include "services/SocialManager.h"


namespace zorbly {

// Null until Awake has run and again after OnDestroy, so callers have to check it.
GameManager* GameManager::instance = nullptr;

void GameManager::LoadCohortConfig() {
  if (!cohortList.empty() || cohortsConfig.empty()) return;
  std::string why;
  auto j = LoadJsonObject(cohortsConfig, &why);
  if (!j) {
    Log::Error("GameManager: cohort config \"" + cohortsConfig + "\" " + why);
    return;
  }
  LoadContext ctx;
  ctx.file = cohortsConfig;
  DesignModesInfo def;
  std::vector<DesignModesInfo> list;
  bool ok = true;
  if (const Json* d = Member(*j, "defaultSettings")) {
    LoadContext::Scope s(ctx, "defaultSettings");
    ok = FieldCodec<DesignModesInfo>::Read(*d, def, ctx) && ok;
  }
  if (const Json* c = Member(*j, "cohorts")) {
    LoadContext::Scope s(ctx, "cohorts");
    ok = FieldCodec<std::vector<DesignModesInfo>>::Read(*c, list, ctx) && ok;
  }
  if (!ok) {
    for (const auto& e : ctx.errors) Log::Error("GameManager: " + e);
    return;
  }
  def.designModeId = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].designModeId != static_cast<int>(i))
      Log::Error("GameManager: cohort \"" + list[i].cohortName + "\" carries id " + std::to_string(list[i].designModeId) +
                 " at position " + std::to_string(i) + "; its position is used");
    list[i].designModeId = static_cast<int>(i);
  }
  defaultSettings = std::move(def);
  cohortList = std::move(list);
}

// Turns environment skin names into references to scene objects. It must follow LoadCohortConfig,
// which replaces the settings it works on. A name that cannot be found is logged and its reference
// stays empty.
void GameManager::ResolveCohortEnvironments() {
  Scene* scene = gameObject ? gameObject->scene() : nullptr;
  auto resolve = [scene](DesignModesInfo& s) {
    const std::string& name = s.skin.environmentSkin;
    if (name.empty() || s.skin.environment) return;  // a scene reference wins over the name
    GameObject* g = scene ? scene->Find("/EnvironmentSkins/" + name) : nullptr;
    EnvironmentSkin* env = g ? g->GetComponent<EnvironmentSkin>() : nullptr;
    if (!env) {
      Log::Error("GameManager: cohort \"" + s.cohortName + "\" names environment skin \"" + name +
                 "\", which is not in the scene (/EnvironmentSkins/" + name + ")");
      return;
    }
    s.skin.environment = Ref<EnvironmentSkin>(env);
  };
  resolve(defaultSettings);
  for (auto& c : cohortList) resolve(c);
}

// Writes the course, controller and cohort id of the settings into the profile. Vibration is not
// among them, because the player's own choice must survive when the defaults are applied again at
// a later launch.
void GameManager::ApplySettings(const DesignModesInfo& s, bool announce) {
  userData->SetMainEndless(s.gameplay.Level);
  userData->SetCurrentPlayerType(s.gameplay.PlayerType);
  userData->SetCohortId(s.designModeId);
  // Announced once, when a new player is assigned; a profile outside any cohort has its
  // default settings re-applied at every launch without counting as a new assignment.
  if (announce) Analytics().Send("set cohort", {{"cohort name", s.cohortName}});
}

void GameManager::Awake() {
  // Logging off: the log lines of the game have no visible effect (--log overrides).
  Log::SetEnabled(false);
  // The social-network SDK. The desktop stand-in is ready at once; its app events go to
  // the app-events log.
  socialSdkInitialised = true;
  Log::Info("Social SDK initialised: true");
  // One game manager per process: a second copy removes itself.
  if (instance && instance != this) {
    Destroy(gameObject);
    return;
  }
  instance = this;
  isInstance_ = true;
  // Load the player's profile.
  userData = std::make_shared<UserData>();
  // The player's sound and music switches reach the audio manager as its stopped-by-the-
  // player flags, from the load on (the loaded profile sets both switches).
  Ref<GameManager> self(this);
  userData->soundStoppedByUser = [self](bool stopped) {
    GameManager* gm = self.get();
    if (AudioManager* a = gm ? gm->audioManager.get() : nullptr) a->SetIsSoundStopedByUser(stopped);
  };
  userData->musicStoppedByUser = [self](bool stopped) {
    GameManager* gm = self.get();
    if (AudioManager* a = gm ? gm->audioManager.get() : nullptr) a->SetIsMusicStopedByUser(stopped);
  };
  hasSavedGames = userData->LoadData();
  // Pick the cohort: a new player is put in one at random; a returning one keeps theirs.
  LoadCohortConfig();
  ResolveCohortEnvironments();
  if (!hasSavedGames) {
    if (cohortList.empty()) {
      Log::Error("GameManager: no cohorts configured; a new player gets the default settings");
      ApplySettings(defaultSettings, true);
    } else {
      int index = Random::Range(0, static_cast<int>(cohortList.size()));
      userData->SetIsVibrationOn(cohortList[static_cast<size_t>(index)].useVibration);
      ApplySettings(cohortList[static_cast<size_t>(index)], true);
    }
  } else if (userData->cohortId == -1) {
    ApplySettings(defaultSettings, false);
  } else if (userData->cohortId < 0 || userData->cohortId >= static_cast<int>(cohortList.size())) {
    Log::Error("GameManager: stored cohort " + std::to_string(userData->cohortId) +
               " is not in the cohort list; the default settings are used for it");
  }
  // Copy the stored best score, coin total and coin multiplier into the run state.
  bestScore = userData->maxScore;
  totalCoins = userData->totalCoins;
  CoinMultiplier = userData->coinMultiplier;
  // Frame pacing: no vertical sync, 60 frames a second.
  Engine::Instance().vSyncCount = false;
  Engine::Instance().targetFrameRate = 60;
  // Listen to the run's events. Never unsubscribed: the game manager lives as long as the game.
  EventManager& ev = EventManager::Instance();
  ev.onPlayerCreated.Add(this, &GameManager::OnPlayerCreated);
  ev.onPlayerCoin.Add(this, &GameManager::OnPlayerCollectCoin);
  ev.onPlayerDeath.Add(this, &GameManager::OnPlayerDead);
  // Handler order: this object is the first of the main scene, so its handlers run before
  // the player manager's and the pages'. The new run's descriptor and course are in place
  // before the ball is started, and the coin total is up to date when the in-game page
  // shows it.
  ev.onStartGame.Add(this, &GameManager::OnStartGame);
  ev.onFinishLevel.Add(this, &GameManager::OnLevelFinish);
  ev.onPlayerDeathA.Add(this, &GameManager::CheckPlayerDead);
  // One finger at a time.
  Input::multiTouchEnabled = false;

  dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
    out["totalCoins"] = totalCoins;
    out["bestScore"] = bestScore;
    out["playerType"] = userData ? userData->currentPlayerType : std::string();
    out["levelCollectCoins"] = levelCollectCoins;
    out["passedBaskets"] = passedBaskets;
    out["fromCheckpoint"] = fromCheckpoint;
    out["score"] = ActualScore();
    if (currentLevel) out["level"] = currentLevel->level;
  });
}

void GameManager::BuildMainEndlessLevel() {
  Ref<GameManager> self(this);
  PlayerType type = mainPlayerTypeOverride.value_or(userData->CurrentPlayerType());
  std::string level = userData->mainEndless;
  if (mainPlayerTypeOverride) level = mainLevelOverride.value_or(ToString(type) + "Endless");
  MainEndlessLevel = std::make_shared<LevelInfo>(
      World::Normal, type, PlayerVisuals::OneBall, level, true, false, false, 0,
      0, bestScore, true, OnLevelAction{},
      [self](int coins) {
        GameManager* gm = self.get();
        if (!gm) return;
        int score = gm->CoinMultiplier > 0 ? coins / gm->CoinMultiplier : coins;
        if (score > gm->bestScore) gm->SetBestScore(score);
        if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::GameOverPage);
      });
}

void GameManager::Start() {
  if (!isInstance_) return;
  // A new player's cohort also goes to the app-events log once the SDK is up.
  if (!hasSavedGames && socialSdkInitialised)
    AppEvents().Send("set cohort", {{"cohort name", CohortSettings().cohortName}});
  // Keep the tutorial's images in memory; the list itself is not needed.
  if (Resources::ResolvePath("Textures/ui/Tutorial")) (void)LoadAllTextures("Textures/ui/Tutorial");
  // The endless level that the main page starts.
  BuildMainEndlessLevel();
  // Open on the loading screen.
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::LoadingScreen);
  else Log::Error("GameManager: no page manager in the scene; the loading screen cannot be shown");
}

void GameManager::OnApplicationQuit() {
  if (!isInstance_ || !runInProgress_) return;
  runInProgress_ = false;
  // What the end of a run stores, without ending it as a game: the coins go to the total
  // and the main endless course's best is raised, as its lose callback would; the counters
  // of games played, won and lost are left alone, since the game was neither won nor lost.
  totalCoins = CoinSum(totalCoins, levelCollectCoins);
  if (userData) userData->SetTotalCoins(totalCoins);
  int score = ActualScore();
  if (currentLevel && currentLevel == MainEndlessLevel && score > bestScore) SetBestScore(score);
  Log::Info("Quit during a run: kept " + std::to_string(levelCollectCoins) + " coins, score " + std::to_string(score));
}

void GameManager::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
  // The comparison keeps a duplicate's destruction from clearing the pointer to the real manager.
  if (instance == this) instance = nullptr;
}

void GameManager::OnApplicationPause(bool paused) {
  if (!isInstance_) return;
  if (paused) {
    PlaysLost = 0;
    playedGames = 0;
    PlaysWon = 0;
  } else if (userData) {
    userData->SetTotalLogin(SaturatingAdd(userData->totalLogin, 1));
  }
}

// ---- queries ----
bool GameManager::CanVibrate() const { return userData && userData->isVibrationOn; }
bool GameManager::UseSwishAnim() const { return CohortSettings().useCohortSwish; }
const PlayerSkin& GameManager::GetCurrentModePlayerSkin() const { return CohortSettings().skin; }

// Compares ids, whereas CohortSettings treats the id as a position. The two agree for a list
// renumbered by LoadCohortConfig. An unknown id gives the default settings.
const DesignModesInfo& GameManager::GetCohortModeById(int id) const {
  for (const auto& c : cohortList)
    if (c.designModeId == id) return c;
  return defaultSettings;
}

// Returns a reference into the manager's own settings, so callers should not keep it across a
// change of the cohort list.
const DesignModesInfo& GameManager::CohortSettings() const {
  int id = userData ? userData->cohortId : -1;
  if (id >= 0 && id < static_cast<int>(cohortList.size())) return cohortList[static_cast<size_t>(id)];
  return defaultSettings;  // -1, and an id the list does not hold (logged at load)
}

// True on odd login counts within the range, both ends included. For a range of 3 to 7 that means
// 3, 5 and 7, but not 4.
bool GameManager::PlayBtnAnim() const {
  int n = userData ? userData->totalLogin : 0;
  return n >= storeBtnAnimStartSession && n <= storeBtnAnimEndSession && n % 2 == 1;
}

// ---- coins and characters ----
void GameManager::SetBestScore(int value) {
  if (value <= bestScore) return;
  bestScore = value;
  if (userData) userData->SetMaxScore(value);
  // To the leaderboard of the current game's player type; the social manager drops it while
  // the player is not signed in.
  if (SocialManager* s = social.get()) {
    PlayerType type = currentLevel ? currentLevel->currentGameplay
                                   : (userData ? userData->CurrentPlayerType() : PlayerType::Default01);
    s->PostToLeaderboard(value, type, currentLevel ? currentLevel->world : World::Normal);
  }
}

// Undoes the multiplier that OnPlayerCollectCoin applied: 15 coins at a multiplier of 3 are a
// score of 5. A multiplier of zero or less gives 0 instead of a division by zero.
int GameManager::ActualScore() const { return CoinMultiplier > 0 ? levelCollectCoins / CoinMultiplier : 0; }

void GameManager::AddFreeStars(int n) {
  totalCoins = CoinSum(totalCoins, n);
  if (userData) userData->SetTotalCoins(totalCoins);
}

void GameManager::BuyCharacter(int index) {
  UnlockCharacter(index);
  totalCoins = static_cast<int>(std::max<long long>(0, static_cast<long long>(totalCoins) - CoinsToBuyCharacter));
  if (userData) userData->SetTotalCoins(totalCoins);
}

void GameManager::UnlockCharacter(int index) {
  if (userData) userData->UnlockCharacter(index);
  UIManager* ui = UIManager::Instance();
  // Only the character page is redrawn, and only while it is the current page.
  if (ui && ui->currentPageIndex == static_cast<int>(MenuPages::CharacterSelectPage) && ui->currentPage)
    ui->currentPage->Refresh();
}

void GameManager::SetPlayerSkin(int index) {
  // The player manager's current skin is set here once the player manager exists.
  if (userData) userData->SetCurrentCharacter(index);
}

// ---- other operations ----
void GameManager::LoadDefault() {
  if (!MainEndlessLevel) {
    Log::Error("GameManager.LoadDefault: the main endless course is not built yet");
    return;
  }
  if (LevelLoader* loader = levelLoader.get()) loader->LoadLevel(MainEndlessLevel->level, true, 0, true, nullptr);
  else Log::Error("GameManager.LoadDefault: no level loader; the main endless course is not loaded");
  ResetEnvironmentPosition();
}

void GameManager::PlayMainEndless() {
  if (!MainEndlessLevel) {
    Log::Error("GameManager.PlayMainEndless: the main endless course is not built yet");
    return;
  }
  // Passing true makes OnStartGame skip loading, so the course must already be in place;
  // LoadDefault is the method that loads it.
  EventManager::Instance().onStartGame.Raise(MainEndlessLevel, true);
}

void GameManager::ResetEnvironmentPosition() {
  if (EnvironmentManager* env = environment.get()) env->ResetPosition();
}

void GameManager::SetLevelTarget(Transform* target) {
  if (LevelLoader* loader = levelLoader.get()) loader->target = Ref<Transform>(target);
}
void GameManager::RegisterGiftNotification() {}
void GameManager::DebugChangeEnvironmentColor(const std::string&, const std::string&, const std::string&) {}
void GameManager::DebugChangeEnvironmentColor(Color) {}

// ---- run flow ----

void GameManager::OnPlayerCreated(PlayerManager* _playerManager) { player_link::Keep(this, _playerManager); }

void GameManager::OnStartGame(const LevelInfoPtr& info, bool main) {
  FromGame = true;
  if (!main) {
    if (LevelLoader* loader = levelLoader.get()) {
      if (info) {
        loader->Clear();
        loader->LoadLevel(info->level, info->topToBottom, 0, true, nullptr);
      }
    } else {
      Log::Error("GameManager.OnStartGame: no level loader; the course is not loaded");
    }
  }
  passedBaskets = 0;
  levelCollectCoins = 0;
  currentLevel = info;
  runInProgress_ = true;
  // fromCheckpoint is left alone: only game over and a finished level clear it.
}

void GameManager::OnPlayerCollectCoin(int points) {
  levelCollectCoins = CoinSum(levelCollectCoins, static_cast<long long>(points) * CoinMultiplier);
  if (passedBaskets != -1) ++passedBaskets;
}

// One delayed decision per death event; the death layer is known by then.
void GameManager::OnPlayerDead() { Invoke(&GameManager::AfterPlayerDeath, 1.0f); }

std::string GameManager::CurrentCharacterName() const { return player_link::CurrentSkinName(); }

// Reports the death to both analytics channels and changes no run state. Endless courses send
// scores, others send the level index and its flags.
void GameManager::CheckPlayerDead(const std::string& layerName) {
  const LevelInfo* level = currentLevel.get();
  if (!level) return;
  std::string mode = ToString(level->currentGameplay);
  std::string character = CurrentCharacterName();
  std::string skin = ToString(level->visual);
  if (level->isendless) {
    int score = ActualScore();
    Params p{{"GameMode", mode},         {"LayerIndex", layerName},        {"CurrentScore", score},
             {"BestScore", bestScore},   {"CurrentCharacter", character},  {"CurrentSkin", skin}};
    Analytics().Send("qelvo.EndlessPlayerDeath", p);
    AppEvents().Send("EndlessPlayerDeath", p);
    // Sent only for a death at exactly 10; a score of 9 or 11 does not trigger it.
    if (score == 10 && !level->isMode) AppEvents().Send("EndlessScore10");
  } else {
    Params p{{"GameMode", mode},          {"Level", level->levelIndex},     {"IsMode", level->isMode},
             {"IsExtreme", level->isExtreme}, {"CurrentCharacter", character}, {"CurrentSkin", skin}};
    Analytics().Send("qelvo.PlayerDeath", p);
    AppEvents().Send("PlayerDeath", p);
  }
}

// Chooses between a continue offer and the end of the run. A run that has already had its offer,
// or has no level, ends at once. Otherwise a main level needs enough baskets, an endless course
// needs a score, and a level of a mode's list gets no offer.
void GameManager::AfterPlayerDeath() {
  const LevelInfo* level = currentLevel.get();
  if (fromCheckpoint || !level) {
    GameOver();
    return;
  }
  if (!level->isendless && !level->isMode) {
    // The threshold itself qualifies: with a threshold of 5, five baskets bring the offer and four
    // end the run.
    if (passedBaskets >= level->continuePopupThreshold) {
      passedBaskets = -1;
      OfferContinue();
    } else {
      GameOver();
    }
    return;
  }
  if (level->isendless) {
    // Compares the score, not the coins. At a multiplier of 3, 6 coins are a score of 2 and earn
    // the offer, while 3 coins do not.
    if (ActualScore() >= 2) OfferContinue();
    else GameOver();
    return;
  }
  GameOver();  // a level of a mode's list
}

void GameManager::OfferContinue() {
  // Set before the popup opens, so that the next death in this run goes directly to GameOver. This
  // is what limits a run to one offer.
  fromCheckpoint = true;
  UIManager* ui = UIManager::Instance();
  // Without a continue popup nothing could ever end or resume the run: end it now.
  if (!ui || !ui->continuePopup) {
    Log::Error("GameManager: no continue popup in the scene; the run ends instead of offering to continue");
    GameOver();
    return;
  }
  // The popup's callbacks run later, so they hold a Ref and do nothing once the manager is gone.
  Ref<GameManager> self(this);
  ui->OpenCheckpointContinuePopup(
      [self] {
        if (self) player_link::ResetPlayerFromCheckpoint();
      },
      [self] {
        if (GameManager* gm = self.get()) gm->GameOver();
      },
      [self] {
        if (self) player_link::ExitIdleState();
      });
}

void GameManager::GameOver() {
  Log::Info("End game ");
  runInProgress_ = false;
  if (!fromTutorial) {
    ++PlaysLost;
    ++playedGames;
    if (userData) userData->SetTotalGamesPlayed(SaturatingAdd(userData->totalGamesPlayed, 1));
  }
  totalCoins = CoinSum(totalCoins, levelCollectCoins);
  if (userData) userData->SetTotalCoins(totalCoins);
  passedBaskets = 0;
  // Held for the call: a lose callback may start the next run and replace currentLevel.
  LevelInfoPtr level = currentLevel;
  if (level) level->OnLose(levelCollectCoins);
  fromCheckpoint = false;
}

void GameManager::CheckFinishLevel() {
  const LevelInfo* level = currentLevel.get();
  if (!level) return;
  Analytics().Send("qelvo.LevelFinished", {{"GameMode", ToString(level->currentGameplay)},
                                            {"Level", level->levelIndex},
                                            {"IsMode", level->isMode},
                                            {"IsExtreme", level->isExtreme}});
  // Only the tenth level of the main list counts, not one from a mode or an extreme level.
  if (level->levelIndex == 10 && !level->isMode && !level->isExtreme) AppEvents().Send("Level10Complete");
}

void GameManager::OnLevelFinish() {
  LevelInfoPtr level = currentLevel;
  if (!level) return;
  runInProgress_ = false;
  if (!fromTutorial) ++PlaysWon;
  CheckFinishLevel();
  totalCoins = CoinSum(totalCoins, levelCollectCoins);
  if (userData) userData->SetTotalCoins(totalCoins);
  if (userData && userData->isVibrationOn) Device::Vibrate();
  if (fromTutorial) {
    level->OnFinish();
    fromTutorial = false;
    if (userData) userData->SetPlayedTutorial(true);
  } else {
    if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::WinPage);
    ++playedGames;
    if (userData) userData->SetTotalGamesPlayed(SaturatingAdd(userData->totalGamesPlayed, 1));
  }
  fromCheckpoint = false;
  Log::Info("PlaysWon: " + std::to_string(PlaysWon));
}

static const bool kGameManagerRegistered = RegisterComponent<GameManager>("GameManager", [](FieldList<GameManager>& f) {
  f.Add("defaultSettings", &GameManager::defaultSettings);
  f.Add("cohortList", &GameManager::cohortList);
  f.Add("cohortsConfig", &GameManager::cohortsConfig);
  f.Add("levelLoader", &GameManager::levelLoader);
  f.Add("environment", &GameManager::environment);
  f.Add("audioManager", &GameManager::audioManager);
  f.Add("social", &GameManager::social);
  f.Add("adsManager", &GameManager::adsManager);
  f.Add("network", &GameManager::network);
  f.Add("FirstGiftCoins", &GameManager::FirstGiftCoins);
  f.Add("GiftCoins", &GameManager::GiftCoins);
  f.Add("CoinsToBuyCharacter", &GameManager::CoinsToBuyCharacter);
  f.Add("deathTime", &GameManager::deathTime);
  f.Add("storeBtnAnimStartSession", &GameManager::storeBtnAnimStartSession);
  f.Add("storeBtnAnimEndSession", &GameManager::storeBtnAnimEndSession);
  f.Method("PlayMainEndless", &GameManager::PlayMainEndless);
});

}  // namespace zorbly
