// The game manager: cohort assignment, coins, best score, the store-button table, the
// background counters and the start of the main scene.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Random.h"
#include "platform/scene/SceneLoader.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"
#include "spine_test_support.h"

namespace zorbly {
namespace {

// Stored preferences outlive a scene, so calling Launch twice in a test acts as two starts of the
// program by the same player. The tests look at both sides: the manager's own values, and what it
// wrote to the preferences and the two event logs.
class GameManagerTest : public testing::SpineTest {
 protected:
  // A launch with the shipped cohorts (assets/config/cohorts.json).
  GameManager* Launch() {
    // Each launch gets a scene of its own. Pointers from an earlier launch belong to the earlier
    // scene, so tests take the manager anew each time.
    NewScene();
    GameObject* g = scene->CreateGameObject("GameManager");
    return g->AddComponent<GameManager>();
  }
  std::string Param(const EventRecord& r, const std::string& key) const {
    for (const auto& p : r.params)
      if (p.key == key) return std::get<std::string>(p.value);
    return "<none>";
  }
};

TEST_F(GameManagerTest, FirstLaunchDrawsACohortAndAppliesIt) {
  // Clearing the preferences makes each round a first launch. The checks follow whichever cohort
  // was drawn and do not depend on what a given seed yields.
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Prefs().DeleteAll();
    Analytics().Clear();
    AppEvents().Clear();
    Random::Seed(seed);
    GameManager* gm = Launch();
    ASSERT_EQ(gm->cohortList.size(), 2u);
    ASSERT_FALSE(gm->hasSavedGames);
    // The fallback -5 is neither a list index nor the -1 that stands for "no cohort", so a key
    // that was not written fails the next check.
    int id = Prefs().GetInt("CohortId", -5);
    ASSERT_TRUE(id == 0 || id == 1);
    const DesignModesInfo& c = gm->cohortList[static_cast<size_t>(id)];
    EXPECT_EQ(Prefs().GetString("MainEndless"), c.gameplay.Level);
    EXPECT_EQ(Prefs().GetString("UserDefaultPlayer"), ToString(c.gameplay.PlayerType));
    EXPECT_EQ(Prefs().GetString("isVibrationOn"), c.useVibration ? "True" : "False");

    const auto& rec = Analytics().Records();
    // Both analytics records are there before any frame has run. The app events are looked at only
    // after the frame below.
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].name, "qelvo.MainEndlessName");
    EXPECT_EQ(rec[1].name, "set cohort");
    EXPECT_EQ(Param(rec[1], "cohort name"), c.cohortName);

    Frames(1);
    ASSERT_EQ(Count(AppEvents(), "set cohort"), 1);
    EXPECT_EQ(Param(AppEvents().Records()[0], "cohort name"), c.cohortName);
    ASSERT_TRUE(gm->MainEndlessLevel);
    EXPECT_EQ(gm->MainEndlessLevel->level, c.gameplay.Level);
    EXPECT_EQ(gm->MainEndlessLevel->currentGameplay, c.gameplay.PlayerType);
    EXPECT_TRUE(gm->MainEndlessLevel->isendless);
  }
}

TEST_F(GameManagerTest, StoredProfilesDrawNoCohortAndSendNoSetCohort) {
  Random::Seed(7);
  // The first launch fills the stored profile. Only the event logs are cleared after it, so
  // whatever the second launch reports is its own.
  Launch();
  Frames(1);
  int id = Prefs().GetInt("CohortId");
  std::string level = Prefs().GetString("MainEndless");
  Analytics().Clear();
  AppEvents().Clear();

  GameManager* gm = Launch();  // second launch
  Frames(1);
  EXPECT_TRUE(gm->hasSavedGames);
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), 2);
  EXPECT_EQ(Prefs().GetInt("CohortId"), id);
  EXPECT_EQ(gm->MainEndlessLevel->level, level);
  EXPECT_EQ(Count(Analytics(), "set cohort"), 0);
  EXPECT_EQ(Count(AppEvents(), "set cohort"), 0);

  // A profile from before cohorts: the default settings, cohort -1 from then on, vibration kept.
  Prefs().DeleteKey("CohortId");
  Prefs().SetString("isVibrationOn", "False");
  gm = Launch();
  Frames(1);
  // The fallback 5 tells a stored -1 from a key that is missing.
  EXPECT_EQ(Prefs().GetInt("CohortId", 5), -1);
  EXPECT_EQ(Prefs().GetString("MainEndless"), gm->defaultSettings.gameplay.Level);
  EXPECT_EQ(Prefs().GetString("UserDefaultPlayer"), ToString(gm->defaultSettings.gameplay.PlayerType));
  EXPECT_EQ(Prefs().GetString("isVibrationOn"), "False");
  // Comparing addresses proves that the manager's own settings object is handed out, not an equal
  // copy.
  EXPECT_EQ(&gm->CohortSettings(), &gm->defaultSettings);
  EXPECT_EQ(Count(Analytics(), "set cohort"), 0);
  EXPECT_EQ(Count(AppEvents(), "set cohort"), 0);
}

TEST_F(GameManagerTest, CohortIdOutsideTheListUsesTheDefaultSettings) {
  Launch();
  // The valid ids are 0 and 1. The next launch finds a stored profile with an id beyond them, logs
  // an error and carries on with the defaults.
  Prefs().SetInt("CohortId", 9);
  LogCapture log;
  GameManager* gm = Launch();
  EXPECT_FALSE(log.errors.empty());
  EXPECT_EQ(&gm->CohortSettings(), &gm->defaultSettings);
  EXPECT_EQ(&gm->GetCohortModeById(1), &gm->cohortList[1]);
  EXPECT_EQ(&gm->GetCohortModeById(9), &gm->defaultSettings);
}

TEST_F(GameManagerTest, CoinsCharactersAndBestScore) {
  GameManager* gm = Launch();
  gm->AddFreeStars(100);
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 100);
  // The purchase goes through although the coins do not cover it: 100 - 120 would be -20, and the
  // total stops at 0. The character is added to the stored list all the same.
  gm->BuyCharacter(5);  // price 120: floor at 0
  EXPECT_EQ(gm->TotalCoins(), 0);
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 0);
  EXPECT_EQ(Prefs().GetString("characters"), "[0,5]");
  gm->AddFreeStars(300);
  gm->BuyCharacter(6);
  // 300 - 120 = 180, so this character has the same price as the first.
  EXPECT_EQ(gm->TotalCoins(), 180);

  gm->SetBestScore(12);
  EXPECT_EQ(Prefs().GetInt("MaxScore"), 12);
  Prefs().SetInt("MaxScore", 999);  // a write would be visible
  // Neither an equal nor a lower score is written, which the planted 999 shows by surviving.
  // BestScore still answers 12, so it comes from memory and not from the preferences.
  gm->SetBestScore(12);
  gm->SetBestScore(3);
  EXPECT_EQ(gm->BestScore(), 12);
  EXPECT_EQ(Prefs().GetInt("MaxScore"), 999);
}

TEST_F(GameManagerTest, StoreButtonAnimatesOnOddLoginsInsideTheWindow) {
  GameManager* gm = Launch();
  // The button moves on logins 3, 5 and 7. Login 1 lies below the window and 9 above it, although
  // both are odd.
  const std::pair<int, bool> table[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true},
                                        {7, true},  {8, false}, {9, false}};
  for (auto [logins, animates] : table) {
    gm->userData->totalLogin = logins;
    EXPECT_EQ(gm->PlayBtnAnim(), animates) << logins;
  }
}

TEST_F(GameManagerTest, BackgroundResetsCountersAndEachReturnCountsALogin) {
  GameManager* gm = Launch();
  Frames(1);
  gm->PlaysLost = 2;
  gm->PlaysWon = 1;
  gm->playedGames = 3;
  for (int i = 0; i < 2; ++i) {
    // The pause is queued and needs a frame to be delivered, hence one frame after each change.
    // The launch counts as login 1 and the two returns make it 3.
    Engine::Instance().QueueApplicationPause(true);
    Frames(1);
    Engine::Instance().QueueApplicationPause(false);
    Frames(1);
  }
  EXPECT_EQ(gm->PlaysLost + gm->PlaysWon + gm->playedGames, 0);
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), 3);
}

TEST_F(GameManagerTest, RewardCoinsArriveOnlyWhenSomeoneListens) {
  GameManager* gm = Launch();
  // Nobody has subscribed yet, so this reward is dropped. The total of 40 further down comes from
  // the second one alone.
  EventManager::Instance().SendOnRewardCurrency(40);
  EXPECT_EQ(gm->TotalCoins(), 0);
  int seen = 0;
  EventManager::Instance().onRewardCurrency.Add([&](int q) { seen = q; });
  LogCapture log;
  EventManager::Instance().SendOnRewardCurrency(40);
  EXPECT_EQ(seen, 40);
  EXPECT_EQ(gm->TotalCoins(), 40);
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), 40);
  EXPECT_TRUE(log.Contains("Coins added 40"));
}

TEST_F(GameManagerTest, ASecondGameManagerRemovesItself) {
  GameManager* first = Launch();
  // The manager takes its whole object with it, not just the component, so the object can no
  // longer be found after a frame.
  GameObject* other = scene->CreateGameObject("Other");
  other->AddComponent<GameManager>();
  Frames(1);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(scene->Find("/Other"), nullptr);
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), 1);  // the profile was loaded once
}

TEST_F(GameManagerTest, MainSceneStartsOnTheLoadingScreen) {
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneAsset(*scene, "main", &errors)) << (errors.empty() ? "" : errors.front());
  UIManager* ui = UIManager::Instance();
  ASSERT_TRUE(ui);
  // The order of the pages has to match the MenuPages values, since the page index is used for
  // both. The loop checks it by comparing each object's name with the name of the value at that
  // index.
  ASSERT_EQ(ui->menuPages.size(), 16u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(ui->menuPages[static_cast<size_t>(i)]->gameObject->name, ToString(static_cast<MenuPages>(i)));
  Frames(1);
  EXPECT_EQ(ui->currentPageIndex, 15);
  EXPECT_TRUE(ui->menuPages[15]->container->activeSelf());
  Json dump = Json::object();
  Automation::FillDump(dump);
  EXPECT_EQ(dump["page"], "LoadingScreen");
  EXPECT_EQ(dump["pageIndex"], 15);
  EXPECT_EQ(dump["totalCoins"], 0);
  // An empty list, not a missing key: with the main scene loaded, popups are reported even when
  // none is open.
  EXPECT_EQ(dump["popups"], Json::array());
  EXPECT_EQ(Automation::CurrentPage(), "LoadingScreen");
}

// The profile's sound and music switches are the audio manager's stopped-by-the-player flags,
// from the load on, so contact sounds and UnmuteAll follow what the player chose.
TEST_F(GameManagerTest, TheSoundAndMusicSwitchesReachTheAudioManager) {
  // Launch makes a manager without an audio manager, so this scene wires one up. "/AudioManager"
  // is looked up from the scene root and "./Music" from the object that holds the reference.
  const char* sceneText = R"({"objects": [
    {"name": "GameManager", "components": [{"type": "GameManager",
      "audioManager": {"ref": "/AudioManager", "component": "AudioManager"}}]},
    {"name": "AudioManager", "components": [{"type": "AudioManager",
      "backMusicSource": {"ref": "./Music", "component": "AudioSource"}}],
     "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]}]}]})";
  auto launch = [&] {
    NewScene();
    std::vector<std::string> errors;
    EXPECT_TRUE(LoadSceneText(*scene, sceneText, "switches", &errors)) << (errors.empty() ? "" : errors.front());
    GameManager* gm = GameManager::Instance();
    // An ASSERT cannot stand in a lambda that returns a value. The callers repeat the check with
    // ASSERT before they use the pointer.
    EXPECT_TRUE(gm && gm->audioManager);
    return gm;
  };
  GameManager* gm = launch();
  ASSERT_TRUE(gm && gm->audioManager);
  // Valid for the first launch only. After the second one the test goes through gm again.
  AudioManager* am = gm->audioManager.get();
  EXPECT_FALSE(am->isSoundStopedByUser);
  EXPECT_FALSE(am->isMusicStopedByUser);
  gm->userData->SetSoundOn(false);
  EXPECT_TRUE(am->isSoundStopedByUser);
  gm->userData->SetMusicOn(false);
  EXPECT_TRUE(am->isMusicStopedByUser);
  gm->userData->SetSoundOn(true);
  EXPECT_FALSE(am->isSoundStopedByUser);

  // Stored "False" switches set the flags while the profile loads.
  Prefs().SetString("SoundOn", "False");
  // Written in lower case on purpose: the switch is read as off in either spelling.
  Prefs().SetString("MusicOn", "false");
  gm = launch();
  ASSERT_TRUE(gm && gm->audioManager);
  EXPECT_TRUE(gm->audioManager->isSoundStopedByUser);
  EXPECT_TRUE(gm->audioManager->isMusicStopedByUser);
  // Whatever mutes everything for a while (an advert) and unmutes it leaves the switches off.
  gm->audioManager->MuteAll();
  gm->audioManager->UnmuteAll();
  EXPECT_FALSE(gm->audioManager->IsMusicPlaying());
  EXPECT_FALSE(gm->audioManager->IsSoundPlaying());
}

// Counters and coin sums stop at the top of the int range instead of wrapping round.
TEST_F(GameManagerTest, CountersAndCoinsSaturate) {
  // Creates the profile, so the launch after the edits below reads them as a returning player's
  // data.
  Launch();
  Prefs().SetInt("TotalLogin", INT_MAX);
  Prefs().SetInt("TotalGamesPlayed", INT_MAX);
  Prefs().SetInt("TotalCoins", INT_MAX - 5);
  Prefs().SetInt("CoinMultiplier", INT_MAX);
  GameManager* gm = Launch();
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), INT_MAX);
  gm->OnApplicationPause(false);  // a return from the background counts a login
  EXPECT_EQ(Prefs().GetInt("TotalLogin"), INT_MAX);

  EventManager::Instance().onStartGame.Raise(gm->MainEndlessLevel, true);
  EventManager::Instance().SendPlayerCoinEvent(2);  // 2 x INT_MAX coins
  // Adding to a sum that is already at the top must leave it there.
  EventManager::Instance().SendPlayerCoinEvent(1);
  EXPECT_EQ(gm->levelCollectCoins, INT_MAX);
  // The total starts at INT_MAX - 5 and the run adds INT_MAX, so the sum is capped. The games
  // counter would step past the top as well and stays where it is.
  gm->GameOver();
  EXPECT_EQ(gm->TotalCoins(), INT_MAX);
  EXPECT_EQ(Prefs().GetInt("TotalCoins"), INT_MAX);
  EXPECT_EQ(Prefs().GetInt("TotalGamesPlayed"), INT_MAX);
  gm->AddFreeStars(INT_MAX);
  EXPECT_EQ(gm->TotalCoins(), INT_MAX);

  // Spending never goes below 0; a total already below 0 in stored data is kept as it is.
  gm->AddFreeStars(INT_MIN);
  // INT_MAX + INT_MIN is -1, which the floor turns into 0.
  EXPECT_EQ(gm->TotalCoins(), 0);
  Prefs().SetInt("TotalCoins", -40);
  gm = Launch();
  gm->AddFreeStars(-10);
  // -40 - 10 gives neither -50 nor 0: with the total already below 0, spending changes nothing.
  EXPECT_EQ(gm->TotalCoins(), -40);
  gm->AddFreeStars(25);
  // Earning is plain addition even from below 0: -40 + 25 = -15.
  EXPECT_EQ(gm->TotalCoins(), -15);
}

}  // namespace
}  // namespace zorbly
