// The run view: the "no game" answers without managers, live answers from the game manager
// and the page manager, and the narrow writes the lower folders make through it.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "core/PlayerSkin.h"
#include "core/RunView.h"
#include "levels/LayerPrefab.h"
#include "menus/UIManager.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "spine_test_support.h"

namespace zorbly {
namespace {

// The base fixture gives each test a fresh scene with no managers in it, so a test chooses its
// state by what it adds. The first test adds nothing and expects empty answers. The second adds a
// game manager, then a page manager, changes their fields directly and reads each change back
// through the same view reference. No frame runs in either test, so the answers must follow the
// fields at the moment of the call.
class RunViewTest : public testing::SpineTest {
 protected:
  void TearDown() override {
    // The flag is static and outlives the scene, so a false left by a test would carry into later
    // tests in the same process.
    PlayerManager::isPlayerDead = true;
    SpineTest::TearDown();
  }
};

TEST_F(RunViewTest, WithoutManagersEveryAnswerIsTheNoGameOneAndWritesDoNothing) {
  const RunView& run = zorbly::Run();  // not the fixture's own Run()
  EXPECT_FALSE(run.HasGame());
  EXPECT_EQ(run.CurrentLevel(), nullptr);
  EXPECT_FALSE(run.CurrentGameplayIs(PlayerType::Default01));
  EXPECT_EQ(run.DeathLayer(), nullptr);
  EXPECT_EQ(run.ActualScore(), 0);
  EXPECT_EQ(run.Player(), nullptr);
  EXPECT_EQ(run.Environment(), nullptr);
  EXPECT_EQ(run.Profile(), nullptr);
  EXPECT_FALSE(run.CanVibrate());
  EXPECT_FALSE(run.UseSwishAnim());
  EXPECT_FALSE(run.SoundStoppedByUser());
  EXPECT_FALSE(run.OnMainPage());
  EXPECT_EQ(run.ModePlayerSkin().ballSkin, nullptr);
  // The dead flag is the player's and answers with no game manager too.
  PlayerManager::isPlayerDead = false;
  EXPECT_FALSE(run.PlayerDead());
  PlayerManager::isPlayerDead = true;
  EXPECT_TRUE(run.PlayerDead());
  // These four calls have no expectation after them; the check is that they return with no manager
  // to write to.
  RecordDeathLayer(nullptr);
  ClearFirstTimeInDoubleTap();
  ShowDoubleTapHint();
  FlashOnSwish();
}

TEST_F(RunViewTest, AnswersFollowTheManagersAndTheWritesReachThem) {
  GameManager* gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
  const RunView& run = zorbly::Run();  // not the fixture's own Run()
  ASSERT_TRUE(run.HasGame());
  ASSERT_NE(run.Profile(), nullptr);
  EXPECT_EQ(run.Profile(), gm->userData.get());
  // A game manager alone does not supply a level, so this stays null until one is assigned.
  EXPECT_EQ(run.CurrentLevel(), nullptr);

  gm->currentLevel = std::make_shared<LevelInfo>(World::Normal, PlayerType::ThreePointLimit, PlayerVisuals::OneBall,
                                                 "Levels/Test", true, false, false, 0, 0, 0, true);
  EXPECT_EQ(run.CurrentLevel(), gm->currentLevel.get());
  EXPECT_TRUE(run.CurrentGameplayIs(PlayerType::ThreePointLimit));
  EXPECT_FALSE(run.CurrentGameplayIs(PlayerType::Default01));

  gm->CoinMultiplier = 3;
  gm->levelCollectCoins = 14;
  // 14 coins at a multiplier of 3 give 14 / 3 = 4, with the remainder of 2 dropped.
  EXPECT_EQ(run.ActualScore(), 4);
  gm->userData->isVibrationOn = true;
  EXPECT_TRUE(run.CanVibrate());

  auto* layer = scene->CreateGameObject("Layer")->AddComponent<LayerPrefab>();
  RecordDeathLayer(layer);
  EXPECT_EQ(gm->deathLayer.get(), layer);
  EXPECT_EQ(run.DeathLayer(), layer);

  // Set to true first, so that the false read back below can only come from the clear.
  gm->userData->SetFisrtTimeInDoubleTap(true);
  ClearFirstTimeInDoubleTap();
  EXPECT_FALSE(run.Profile()->fisrtTimeInDoubleTap);

  // The game manager exists by now, but the page answer needs the page manager, so it is still
  // false.
  EXPECT_FALSE(run.OnMainPage());
  UIManager* ui = scene->CreateGameObject("UI")->AddComponent<UIManager>();
  ui->currentPageIndex = static_cast<int>(MenuPages::MainPage);
  EXPECT_TRUE(run.OnMainPage());
  ui->currentPageIndex = static_cast<int>(MenuPages::InGamePage);
  EXPECT_FALSE(run.OnMainPage());
}

}  // namespace
}  // namespace zorbly
