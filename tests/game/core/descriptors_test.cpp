// Descriptors: enumeration names and values, and the default-type substitution of LevelInfo.
#include <gtest/gtest.h>

#include "core/Descriptors.h"
#include "core/GameManager.h"
#include "core/LevelInfo.h"
#include "profile/UserData.h"
#include "spine_test_support.h"

namespace zorbly {
namespace {

// Pins the numbers and spellings of the descriptor enumerations and the behaviour of LevelInfo
// around them. The first two tests build plain values, while the last needs a scene with a
// GameManager, because the replacement for a default player type comes from the loaded profile.
// That test depends on order: preferences first, then the GameManager, then the descriptors.
TEST(DescriptorsTest, EnumerationValuesAndNames) {
  EXPECT_EQ(static_cast<int>(PlayerSkins::Ch51), 52);
  EXPECT_EQ(static_cast<int>(PlayerSkins::Ch1), 2);
  EXPECT_EQ(static_cast<int>(MenuPages::INVALID_PAGE), 16);
  EXPECT_EQ(static_cast<int>(MenuPages::LoadingScreen), 15);
  EXPECT_EQ(static_cast<int>(PlayerType::FlappyPlayer), 8);
  EXPECT_EQ(static_cast<int>(LdbIds::TimeLimit), 3);
  EXPECT_EQ(ToString(PlayerType::HoldPlayer), "HoldPlayer");
  EXPECT_EQ(ToString(World::Reverse), "Reverse");
  EXPECT_EQ(ToString(PlayerSkins::Ch51), "Ch51");
  EXPECT_EQ(ToString(MenuPages::GamemodsPage), "GamemodsPage");
  PlayerType t;
  ASSERT_TRUE(TryParseEnum("ThreePointLimit", t));
  EXPECT_EQ(t, PlayerType::ThreePointLimit);
  // Parsing is case-sensitive, so the same letters in lower case are refused.
  EXPECT_FALSE(TryParseEnum("threepointlimit", t));
}

TEST(DescriptorsTest, CallbacksAreOptional) {
  LevelInfo info(World::Normal, PlayerType::TimePlayer, PlayerVisuals::OneBall, "L", false, false, false, 1, 3, 0, true);
  info.OnLose(10);  // no lose callback: nothing happens
  info.OnFinish();
  int lost = -1;
  info.onLoseLevel = [&](int s) { lost = s; };
  info.OnLose(10);
  EXPECT_EQ(lost, 10);
  // Neither callback method marks the descriptor as finished, although OnFinish ran above.
  EXPECT_FALSE(info.finished);
  EXPECT_EQ(LevelInformation(), LevelInformation(0, 1, {}, true, 0));
}

class LevelInfoSceneTest : public testing::SpineTest {};

TEST_F(LevelInfoSceneTest, DefaultTypesBecomeTheProfileTypeInTheMainSceneOnly) {
  // Written before the GameManager is added, since the assertion below expects HoldPlayer to be
  // loaded already.
  Prefs().SetInt("MaxScore", 0);
  Prefs().SetInt("CohortId", 0);
  Prefs().SetString("UserDefaultPlayer", "HoldPlayer");
  GameObject* g = scene->CreateGameObject("Game");
  g->AddComponent<GameManager>();
  ASSERT_EQ(GameManager::Instance()->userData->CurrentPlayerType(), PlayerType::HoldPlayer);

  // Reads the type straight after construction, so the substitution has to happen in the
  // constructor.
  auto make = [](PlayerType t) {
    return LevelInfo(World::Normal, t, PlayerVisuals::OneBall, "L", true, false, false, 0, 0, 0, true).currentGameplay;
  };
  EXPECT_EQ(make(PlayerType::Default02), PlayerType::HoldPlayer);
  EXPECT_EQ(make(PlayerType::Default01), PlayerType::HoldPlayer);
  EXPECT_EQ(make(PlayerType::TimePlayer), PlayerType::TimePlayer);
  scene->buildIndex = 1;  // the level-preview scene keeps what it was given
  EXPECT_EQ(make(PlayerType::Default02), PlayerType::Default02);
}

}  // namespace
}  // namespace zorbly
