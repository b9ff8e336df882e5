// The level test scene: the shipped scene lays the chosen level out and starts the ball on it
// with the chosen player type; the command line picks both.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "levels/LevelLoader.h"
#include "platform/scene/SceneLoader.h"
#include "player_test_support.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

class LevelSceneTest : public PlayerTest {
 protected:
  void TearDown() override {
    LevelLoaderManager::levelOverride.reset();
    LevelLoaderManager::playerTypeOverride.reset();
    PlayerTest::TearDown();
  }
  void Load() {
    NewScene(1);
    Physics2D::Reset();
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadSceneAsset(*scene, "level_test", &errors)) << (errors.empty() ? "" : errors.front());
    Frames(2);
    pm = scene->Find("/PlayerManager")->GetComponent<PlayerManager>();
    follow = scene->Find("/Main Camera")->GetComponent<CameraFollow2D>();
  }
};

TEST_F(LevelSceneTest, TheBallStartsOnTheLaidOutLevelAndTheCameraFollowsIt) {
  LevelLoaderManager::levelOverride = "Level02";
  LevelLoaderManager::playerTypeOverride = PlayerType::ThreePointLimit;
  Load();
  ASSERT_TRUE(LevelLoaderManager::currentLevel);
  EXPECT_EQ(LevelLoaderManager::currentLevel->level, "Level02");
  EXPECT_EQ(LevelLoaderManager::currentLevel->currentGameplay, PlayerType::ThreePointLimit);
  EXPECT_EQ(pm->currentPlayerType, PlayerType::ThreePointLimit);
  ASSERT_TRUE(Ctrl());
  EXPECT_FALSE(PlayerManager::isPlayerDead);
  EXPECT_EQ(pm->playerSkins.size(), 53u);  // from the characters config
  LevelLoader* loader = scene->Find("/LevelLoader")->GetComponent<LevelLoader>();
  EXPECT_GE(loader->instantiatedObjects.size(), 3u);
  EXPECT_EQ(follow->target.get(), Ctrl()->rb.get());
  EXPECT_TRUE(FirstBall()->ball->activeInHierarchy());

  // Left alone the ball lands on the start tee and stays there; the camera waits with it.
  float camStart = follow->transform()->position().y;
  Frames(240);  // the opening jump, the fall onto the tee, the roll to its lip
  Vector2 rest = BallPos();
  EXPECT_LT(rest.y, -4);
  EXPECT_GT(rest.y, -7);  // still in the start layer
  Frames(60);
  EXPECT_NEAR(BallPos().y, rest.y, 0.1f);
  // A tap lifts it over the lip, and it falls down the course with the camera.
  Tap();
  Frames(10);
  EXPECT_GT(BallPos().y, rest.y + 0.5f);
  Frames(90);
  EXPECT_LT(BallPos().y, -9);
  EXPECT_LT(follow->transform()->position().y, camStart);
  float camToBall = BallPos().y - follow->transform()->position().y;
  EXPECT_GT(camToBall, -2);  // kept near the dead zone, not left behind
}

TEST(LevelSceneOptions, LevelAndPlayerTypeAreReadAndChecked) {
  CommandLine ok = ParseCommandLine({"--scene", "level_test", "--level", "Level05", "--player-type", "WallToWall"});
  ASSERT_EQ(ok.action, CommandLine::Action::Run) << ok.error;
  EXPECT_EQ(ok.options.level, "Level05");
  EXPECT_EQ(ok.options.playerType, "WallToWall");
  CommandLine bad = ParseCommandLine({"--player-type", "Bouncy"});
  EXPECT_EQ(bad.action, CommandLine::Action::Error);
  EXPECT_NE(bad.error.find("--player-type"), std::string::npos);
  EXPECT_EQ(ParseCommandLine({"--level"}).action, CommandLine::Action::Error);
}

}  // namespace
}  // namespace zorbly
