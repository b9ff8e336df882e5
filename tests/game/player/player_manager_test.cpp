// The player manager: run starts and controller swaps, start positions and camera borders,
// the checkpoint, points per pass, tutorial hold and the character lookups.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "levels/LayerPrefab.h"
#include "platform/io/EventLog.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "player_test_support.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

// Drives a PlayerManager through its life: MakeManager creates it with the ball dead, OnStartGame
// picks or reuses a controller, moves the shared visual onto it and taps once, and later events or
// calls bring death, finish, continue or the tutorial hold. The tests read the manager's state,
// the ball and camera positions, and the notification counts in n, which are cleared with n = {}
// before a step that is measured on its own. Positions checked right after a start, with no frame
// stepped, are the exact start positions.
TEST_F(PlayerTest, FirstFrameAnnouncesTheManagerAndItsSkin) {
  int created = 0;
  // Added before MakeManager, because the announcement is sent while that call runs.
  EventManager::Instance().onPlayerCreated.Add([&](PlayerManager*) { ++created; });
  MakeManager();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(n.changeSkin, 1);
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  EXPECT_EQ(pm->cameraFollow.get(), follow);  // found on the main camera
  EXPECT_EQ(follow->GetComponent<Camera>()->backgroundColor, Color::white());  // skin colour alpha 0
}

TEST_F(PlayerTest, FirstRunCreatesTheBallAndJumpsOnce) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  ASSERT_TRUE(Ctrl());
  EXPECT_FALSE(PlayerManager::isPlayerDead);
  EXPECT_EQ(n.changeCharacter, 1);
  EXPECT_EQ(n.lastCharacter, Ctrl()->transform());
  EXPECT_EQ(n.jumps, 1);
  // The chain is manager, controller, visual; a type change swaps the middle link and carries the
  // visual over.
  EXPECT_EQ(Ctrl()->transform()->parent(), pm->transform());
  EXPECT_EQ(Vis()->transform()->parent(), Ctrl()->transform());
  EXPECT_EQ(follow->target.get(), Ctrl()->rb.get());
  EXPECT_FALSE(pm->firstTimeStarted);
  // The opening jump has been made, but no frame has moved the ball yet.
  EXPECT_FLOAT_EQ(BallPos().y, -2);
}

TEST_F(PlayerTest, SameTypeAndVisualOnlyResetsAndTaps) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  DefaultPlayer* first = Ctrl();
  Frames(40);  // the ball flies off
  // Makes sure the ball really left its start, or the position checks after the second start would
  // prove nothing.
  ASSERT_GT((BallPos() - Vector2{0, -2}).magnitude(), 0.5f);
  n = {};
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_EQ(Ctrl(), first);
  EXPECT_EQ(n.changeCharacter, 0);
  EXPECT_EQ(n.jumps, 1);
  // The controller in use never went through the pool: with the same type and visual, a start only
  // puts the ball back and jumps.
  EXPECT_TRUE(pm->playersPool.empty());
  EXPECT_NEAR(BallPos().x, 0, 1e-4);
  EXPECT_NEAR(BallPos().y, -2, 1e-4);
}

TEST_F(PlayerTest, ChangingTypePoolsTheOldControllerAndMovesTheVisual) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  DefaultPlayer* first = Ctrl();
  n = {};
  pm->OnStartGame(Level(PlayerType::ThreePointLimit), false);
  ASSERT_NE(Ctrl(), first);
  EXPECT_EQ(pm->currentPlayerType, PlayerType::ThreePointLimit);
  EXPECT_EQ(n.changeCharacter, 1);
  EXPECT_EQ(pm->playersPool[PlayerType::Default01].get(), first);
  EXPECT_FALSE(first->gameObject->activeSelf());
  EXPECT_EQ(first->transform()->parent(), pm->poolContainer->transform);
  // Both controllers share one visual. It has to leave the old one, which is now inactive in the
  // pool, for the ball to stay on screen.
  EXPECT_EQ(Vis()->transform()->parent(), Ctrl()->transform());
  EXPECT_TRUE(Vis()->gameObject->activeSelf());
  EXPECT_EQ(follow->target.get(), Ctrl()->rb.get());
  // Back again: the pooled controller is reused, nothing new is made.
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_EQ(Ctrl(), first);
  EXPECT_EQ(pm->transform()->childCount(), 2);  // the pool and the current controller
  EXPECT_EQ(pm->poolContainer->transform->childCount(), 1);  // the other controller
}

TEST_F(PlayerTest, FlappyStartPositionAndBackInTheSameWorld) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::FlappyPlayer), false);
  EXPECT_NEAR(BallPos().x, -2.5f, 1e-4);
  EXPECT_NEAR(BallPos().y, -3, 1e-4);
  // The world is unchanged but the player type is not, so the start position must be worked out
  // again: from (-2.5, -3) back to (0, -2).
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_NEAR(BallPos().x, 0, 1e-4);
  EXPECT_NEAR(BallPos().y, -2, 1e-4);
}

TEST_F(PlayerTest, ReverseWorldMirrorsTheCameraBordersOnlyOnAChange) {
  MakeManager();
  Transform* up = follow->upperBorder.get();
  Transform* low = follow->lowwerBorder.get();
  pm->ReverseWorld(World::Reverse, PlayerType::Default01);  // first placement: as configured
  EXPECT_FLOAT_EQ(up->localPosition().y, 4);
  EXPECT_FLOAT_EQ(low->localPosition().y, 1);
  EXPECT_FLOAT_EQ(pm->currentCheckpointOffset.y, -4);
  // A change of world swaps the two border heights and flips their signs: upper 4 and lower 1
  // become lower -4 and upper -1. The checkpoint offset flips from -4 to 4.
  pm->ReverseWorld(World::Normal, PlayerType::Default01);
  EXPECT_FLOAT_EQ(low->localPosition().y, -4);
  EXPECT_FLOAT_EQ(up->localPosition().y, -1);
  EXPECT_FLOAT_EQ(pm->currentCheckpointOffset.y, 4);
  // A second swap here would bring back 4 and 1, so the repeated call must leave the borders
  // alone.
  pm->ReverseWorld(World::Normal, PlayerType::Default01);  // same world: no swap
  EXPECT_FLOAT_EQ(low->localPosition().y, -4);
  pm->ReverseWorld(World::Reverse, PlayerType::Default01);
  EXPECT_FLOAT_EQ(up->localPosition().y, 4);
  EXPECT_FLOAT_EQ(low->localPosition().y, 1);
  // The reverse world starts from the normal start position.
  EXPECT_FLOAT_EQ(pm->currentStartPosition.y, -2);
}

// Starts each test in a run that is already moving, with a GameManager present to hold the death
// layer. The profile is marked as past the tutorial before the run begins, and the 20 frames take
// the ball away from its start position.
class CheckpointTest : public PlayerTest {
 protected:
  GameManager* gm = nullptr;
  void SetUp() override {
    PlayerTest::SetUp();
    gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
    gm->userData->SetPlayedTutorial(true);
    MakeManager();
    pm->OnStartGame(Level(PlayerType::Default01), false);
    Frames(20);
  }
};

TEST_F(CheckpointTest, ContinueGoesFourUnitsBelowTheTopOfTheDeathLayer) {
  GameObject* layer = scene->CreateGameObject("layer07");
  // Together with a size of 20 this puts the layer's top at -30 + 10 = -20, so the continue point
  // is -20 - 4 = -24.
  layer->transform->SetLocalPosition({0, -30, 0});
  auto* lp = layer->AddComponent<LayerPrefab>();
  lp->LayerSize = 20;
  gm->deathLayer = lp;
  // Taken before the death: a continue changes the height of ball and camera but keeps their
  // sideways positions.
  float x = BallPos().x;
  float camX = follow->transform()->position().x;
  EventManager::Instance().SendPlayerDeathEvent();
  ASSERT_TRUE(PlayerManager::isPlayerDead);
  // Cleared so that the count and the last record below can come only from the continue.
  Analytics().Clear();
  n = {};
  pm->ResetPlayerFromCheckpoint();
  EXPECT_FALSE(PlayerManager::isPlayerDead);
  EXPECT_NEAR(BallPos().y, -24, 1e-4);
  EXPECT_NEAR(BallPos().x, x, 1e-4);
  EXPECT_NEAR(follow->transform()->position().y, -24, 1e-4);
  EXPECT_NEAR(follow->transform()->position().x, camX, 1e-4);
  EXPECT_TRUE(Ctrl()->inIdleState);
  EXPECT_EQ(n.jumps, 0);
  ASSERT_EQ(Count(Analytics(), "qelvo.ContinueFromCheckPoint"), 1);
  const EventRecord& r = Analytics().Records().back();
  ASSERT_EQ(r.params.size(), 1u);
  EXPECT_EQ(r.params[0].key, "CurrentScore");

  // Idle: taps are ignored until the continue prompt lets go, which jumps once.
  Frames(30);
  // Half a second without any fall shows that the idle state holds the ball at the checkpoint.
  EXPECT_NEAR(BallPos().y, -24, 1e-3);
  Tap();
  EXPECT_EQ(n.jumps, 0);
  pm->ExitIdleState();
  EXPECT_EQ(n.jumps, 1);
  Frames(10);
  EXPECT_GT(BallPos().y, -24);
}

TEST_F(CheckpointTest, ContinueWithoutALiveDeathLayerGoesToTheTopOfTheCourse) {
  GameObject* layer = scene->CreateGameObject("layer07");
  auto* lp = layer->AddComponent<LayerPrefab>();
  lp->LayerSize = 20;
  gm->deathLayer = lp;
  // The manager is left with a reference to a destroyed layer. A live one at height 0 would give 0
  // + 10 - 4 = 6, so the expected 0 shows that its size and position were not used.
  scene->DestroyImmediate(layer);
  pm->ResetPlayerFromCheckpoint();
  EXPECT_NEAR(BallPos().y, 0, 1e-4);
  EXPECT_NEAR(follow->transform()->position().y, 0, 1e-4);
}

TEST_F(PlayerTest, PointsPerPassFollowThePerfectFlag) {
  MakeManager();
  // No run is needed: the event alone sets the points per pass, 2 for true and 1 for false.
  EventManager::Instance().SendPlayerPerfect(true);
  EXPECT_EQ(pm->coinMultiplier, 2);
  EventManager::Instance().SendPlayerPerfect(false);
  EXPECT_EQ(pm->coinMultiplier, 1);
}

TEST_F(PlayerTest, DeathSetsTheFlagAndFinishHidesTheVisual) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EventManager::Instance().SendPlayerDeathEvent();
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  // Clears the dead flag and shows the ball again, so the finish is tested on a live run.
  pm->OnStartGame(Level(PlayerType::Default01), false);
  EXPECT_FALSE(PlayerManager::isPlayerDead);
  EventManager::Instance().SendOnFinishLevelEvent();
  EXPECT_FALSE(Vis()->gameObject->activeSelf());
}

TEST_F(PlayerTest, TutorialHoldsTheBallAndTheNextStartOnlyEndsIt) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  pm->EnterTutorialMode();
  EXPECT_TRUE(Ctrl()->inIdleState);
  n = {};
  // In tutorial mode a start is used up by ending the mode: the requested HoldPlayer type is not
  // applied, there is no jump, and the ball stays idle.
  pm->OnStartGame(Level(PlayerType::HoldPlayer), false);
  EXPECT_FALSE(pm->tutorialMode);
  EXPECT_EQ(pm->currentPlayerType, PlayerType::Default01);
  EXPECT_EQ(n.jumps, 0);
  EXPECT_TRUE(Ctrl()->inIdleState);
  pm->ExitTutorialMode();  // leaving idle jumps, and the tutorial button taps once more
  EXPECT_EQ(n.jumps, 2);
  EXPECT_FALSE(PlayerManager::isPlayerDead);
}

TEST_F(PlayerTest, MainPageHoldsTheBallDeadUntilTheRunStarts) {
  MakeManager();
  // Prepares the controller and visual for the main page without starting a run, so
  // firstTimeStarted stays set and the ball counts as dead until OnStartGame.
  pm->AttachVisualFromMainPage(Level(PlayerType::Default02));
  ASSERT_TRUE(Ctrl());
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  EXPECT_TRUE(pm->firstTimeStarted);
  Tap();
  EXPECT_EQ(n.jumps, 0);  // dead flag: touches are not read
  pm->OnStartGame(Level(PlayerType::Default02), true);
  EXPECT_EQ(n.jumps, 1);
  EXPECT_FALSE(PlayerManager::isPlayerDead);
}

TEST_F(PlayerTest, CharacterLookups) {
  MakeManager();
  // The result is an index into playerSkins, not an id. An id that no skin has, as with Ch40
  // below, gives 0, the same answer as for the first skin.
  EXPECT_EQ(pm->GetVipCharacter(), 2);  // the skin whose id is Ch2
  pm->VipCharacterID = PlayerSkins::Ch40;
  EXPECT_EQ(pm->GetVipCharacter(), 0);
  // Put back because the locked list below leaves out the VIP skin, index 2.
  pm->VipCharacterID = PlayerSkins::Ch2;
  EXPECT_EQ(pm->GetPlayerSkin(1).name, "VIP");
  {
    LogCapture log;
    // An index past the end logs an error and yields a skin with an empty name.
    EXPECT_EQ(pm->GetPlayerSkin(9).name, "");
    EXPECT_FALSE(log.errors.empty());
  }
  // Without a profile nothing is owned: all but the VIP skin are locked.
  EXPECT_EQ(pm->GetLockedCharacters(), (std::vector<int>{0, 1}));
  // With no GameManager in the scene, the tries read 0 for these types.
  for (PlayerType t : {PlayerType::Default01, PlayerType::TimePlayer, PlayerType::LimitPlayer, PlayerType::FlappyPlayer}) {
    pm->OnStartGame(Level(t), false);
    EXPECT_EQ(pm->GetCurrentTries(), 0) << ToString(t);
  }
}

TEST_F(PlayerTest, LockedCharactersSkipOwnedOnesAndTheVip) {
  auto* gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
  // Unlocked before the manager exists, so index 1 is already owned when the list is asked for.
  gm->userData->UnlockCharacter(1);
  MakeManager();
  std::vector<int> locked = pm->GetLockedCharacters();
  for (int i : locked) {
    EXPECT_NE(i, 2);
    EXPECT_EQ(std::count(gm->userData->characters.begin(), gm->userData->characters.end(), i), 0);
  }
  EXPECT_TRUE(std::is_sorted(locked.begin(), locked.end()));
}

TEST_F(PlayerTest, CohortDesignSkinRewritesTheListOnTheFirstFrame) {
  auto* gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
  auto tex = Sprites::GetTexture("showcase/ring");
  ASSERT_TRUE(tex);
  // The same design goes into the default settings and both cohorts, so the result does not depend
  // on which of them is in force.
  for (DesignModesInfo* d : {&gm->defaultSettings, &gm->cohortList[0], &gm->cohortList[1]}) {
    d->skin.name = "Design";
    d->skin.blueExplosionTexture = tex;
    d->skin.currentSkinBgColor = Color{0.2f, 0.3f, 0.4f, 1};
  }
  MakeManager();
  // Only the first skin takes the design's name; the explosion texture and background colour go to
  // the whole list, while index 2 is still called Ch2.
  EXPECT_EQ(pm->playerSkins[0].name, "Design");
  EXPECT_TRUE(pm->playerSkins[0].ballSkin);  // the design names no sprite: the ball keeps its own
  for (const PlayerSkin& s : pm->playerSkins) {
    EXPECT_EQ(s.blueExplosionTexture, tex);
    EXPECT_EQ(s.currentSkinBgColor, (Color{0.2f, 0.3f, 0.4f, 1}));
  }
  EXPECT_EQ(pm->playerSkins[2].name, "Ch2");
  // With alpha 1 the skin's colour reaches the camera, where a colour with alpha 0 leaves it
  // white.
  EXPECT_EQ(follow->GetComponent<Camera>()->backgroundColor, (Color{0.2f, 0.3f, 0.4f, 1}));
}

TEST_F(PlayerTest, SkinsComeFromTheConfigWhenTheSceneListsNone) {
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/tests/game/player/fixtures");
  GameObject* g = scene->CreateGameObject("PM");
  // Kept inactive until skinsConfig is set, since the list is read on activation; no frame passes
  // before it is checked.
  g->SetActive(false);
  auto* m = g->AddComponent<PlayerManager>();
  m->skinsConfig = "config/characters_fixture";
  g->SetActive(true);
  ASSERT_EQ(m->playerSkins.size(), 3u);
  // Position and id are separate: the third entry carries Ch1.
  EXPECT_EQ(m->playerSkins[2].skinId, PlayerSkins::Ch1);
  EXPECT_EQ(m->playerSkins[1].trailColor, (Color{1, 0, 0, 1}));

  LogCapture log;
  GameObject* g2 = scene->CreateGameObject("PM2");
  g2->SetActive(false);
  auto* m2 = g2->AddComponent<PlayerManager>();
  m2->skinsConfig = "config/missing";
  g2->SetActive(true);
  EXPECT_TRUE(m2->playerSkins.empty());
  EXPECT_FALSE(log.errors.empty());
  Frames(1);  // an empty list still starts cleanly
  // Compares addresses: with no skins, both calls return a reference to the same fallback object.
  EXPECT_EQ(&m2->CurrentSkin(), &m2->GetPlayerSkin(0));
}

TEST_F(PlayerTest, UnknownPlayerTypeIsLoggedAndLeavesTheBall) {
  MakeManager();
  pm->OnStartGame(Level(PlayerType::Default01), false);
  DefaultPlayer* first = Ctrl();
  // Cuts the list to two types, leaving no entry for HoldPlayer.
  pm->playerTypes.resize(2);
  LogCapture log;
  pm->SetPlayerType(PlayerType::HoldPlayer);
  EXPECT_FALSE(log.errors.empty());
  // The lookup fails before anything is swapped, so the controller and the current type both stay
  // as they were.
  EXPECT_EQ(Ctrl(), first);
  EXPECT_EQ(pm->currentPlayerType, PlayerType::Default01);
}

}  // namespace
}  // namespace zorbly
