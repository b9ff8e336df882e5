// The win-a-prize page: which characters a draw can give (batches in order, owned ones left
// out, empty batches skipped, then every locked character), and the page on the shipped main
// scene: SPIN pays the price, unlocks the prize and wears it, and back and PLAY return to the
// run that led there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "core/LevelInfo.h"
#include "platform/ui/Selectable.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "rewards/WinAPrizePage.h"

namespace zorbly {
namespace {

// Checks the prize draw twice: first the function that picks the candidates, on plain tables, then
// the page itself, where a spin is followed from the coins through the landed character to the
// profile, the worn skin and the stored batch index. The page tests swap the scene's batches for
// small known ones and shorten the whirl, so the possible prizes can be named. The batch index
// ties the spins together: each one starts from the index the last one stored.
std::vector<CharactersList> Batches(const std::vector<std::vector<int>>& lists) {
  std::vector<CharactersList> out;
  for (const auto& l : lists) out.push_back(CharactersList{l});
  return out;
}

TEST(PrizeCandidatesTest, BatchesInOrderOwnedLeftOutEmptyOnesSkippedThenEveryLockedOne) {
  // The fallback returns this list as it is, without checking it against the owned ones. In the
  // other direction, batch entries need not appear in it: character 3 can be drawn from the first
  // batch though it is missing here.
  const std::vector<int> locked{4, 7, 9, 10, 12};
  struct Case {
    const char* what;
    int batch;
    std::vector<int> owned;
    std::vector<int> candidates;
    // The batch the candidates came from, not the next one; moving past it is left to the page.
    int batchAfter;
  } cases[] = {
      {"nothing owned: the first batch", 0, {0}, {3, 4}, 0},
      {"the second batch", 1, {0}, {7}, 1},
      {"the third", 2, {0}, {9, 10}, 2},
      {"past the last batch: every locked one", 3, {0}, locked, 3},
      {"and the index keeps counting", 7, {0}, locked, 7},
      {"an owned one leaves its batch", 0, {0, 3}, {4}, 0},
      {"a batch all owned is skipped", 0, {0, 3, 4}, {7}, 1},
      {"two in a row", 0, {0, 3, 4, 7}, {9, 10}, 2},
      {"every batch owned: every locked one", 1, {7, 9, 10}, locked, 3},
  };
  for (const auto& c : cases) {
    // Built anew for each case, because the call removes owned characters from the batches it is
    // given.
    auto batches = Batches({{3, 4}, {7}, {9, 10}});
    // With batch 0 and 0, 3 and 4 owned, {3, 4} becomes empty, the index moves to 1 and {7} is the
    // answer. With 7 owned too it moves on to 2 and {9, 10}. An index already past the end, such
    // as 7, comes back unchanged.
    PrizeCandidates got = ChoosePrizeCandidates(batches, c.batch, c.owned, locked);
    EXPECT_EQ(got.candidates, c.candidates) << c.what;
    EXPECT_EQ(got.batch, c.batchAfter) << c.what;
  }
  // The page's copy of the batches keeps what it left out; no batches at all is every locked one.
  auto batches = Batches({{3, 4}, {7}});
  ChoosePrizeCandidates(batches, 0, {3}, locked);
  EXPECT_EQ(batches[0].characters, std::vector<int>{4});
  std::vector<CharactersList> none;
  EXPECT_EQ(ChoosePrizeCandidates(none, 0, {0}, locked).candidates, locked);
}

class WinAPrizeTest : public testing::MainSceneTest {
 protected:
  // The page exists only once the scene is launched, so its batches and timing are replaced after
  // that. A whirl of 0.2 s is about 12 frames.
  void SetUp() override {
    MainSceneTest::SetUp();
    Launch();
    ToMainPage();
    Prize()->batches = Batches({{4, 5}, {7}, {9, 10}});
    Prize()->shuffleSeconds = 0.2f;
  }
  WinAPrizePage* Prize() {
    // Pages are stored at the position of their MenuPages value; the cast gives null if another
    // kind of page sits there.
    return dynamic_cast<WinAPrizePage*>(ui->menuPages[static_cast<int>(MenuPages::WinAPrizePage)].get());
  }
  UserData& User() { return *gm->userData; }
  PlayerManager* Players() { return gm->playerManager.get(); }
  void Open() {
    ui->ChangePage(MenuPages::WinAPrizePage);
    Frames(1);
    ASSERT_EQ(Page(), MenuPages::WinAPrizePage);
  }
  // Opens the page and spins; the prize once it has landed.
  int Spin() {
    Open();
    EXPECT_TRUE(Shown("WinAPrizePage/Content/SpinButton"));
    Press("SpinButton");
    // The continue button appears when the prize has landed, which makes it the sign to stop
    // waiting. The checks here are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    for (int i = 0; i < 120 && !Shown("WinAPrizePage/Content/SecondPage/ContinueButton"); ++i) Frames(1);
    EXPECT_TRUE(Shown("WinAPrizePage/Content/SecondPage/ContinueButton"));
    return Prize()->currentIndex;
  }
  // Exactly one entry: a character added twice fails as well as a missing one.
  bool Owns(int c) { return std::count(User().characters.begin(), User().characters.end(), c) == 1; }
};

TEST_F(WinAPrizeTest, EachSpinPaysForTheNextBatchsPrizeAndWearsIt) {
  // Adding the difference sets the total to exactly 1000, whatever the launch left; the amount may
  // be negative.
  gm->AddFreeStars(1000 - gm->totalCoins);
  int raised = 0;
  Prize()->onWinAPrize.Add([&raised] { ++raised; });

  // The same batches as in SetUp; which member of a batch lands is left open, so only membership
  // is checked.
  const std::vector<std::vector<int>> expected{{4, 5}, {7}, {9, 10}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("spin " + std::to_string(i + 1));
    const int prize = Spin();
    EXPECT_EQ(TextAt("WinAPrizePage/Content/FirstPage/Price/Amount"), "120");
    EXPECT_NE(std::find(expected[i].begin(), expected[i].end(), prize), expected[i].end()) << prize;
    EXPECT_TRUE(Owns(prize));
    EXPECT_EQ(User().currentCharacter, prize);
    EXPECT_EQ(Players()->currentSkin, prize);
    // The stored index is one past the batch just used, so the next spin starts at the following
    // one.
    EXPECT_EQ(User().characterBatch, static_cast<int>(i) + 1);
    // 880, 760 and 640 coins after the three spins.
    EXPECT_EQ(gm->totalCoins, 1000 - 120 * static_cast<int>(i + 1));
    EXPECT_EQ(User().totalCoins, gm->totalCoins);
    EXPECT_EQ(TextAt("WinAPrizePage/Content/CoinsPill/Coins"), std::to_string(gm->totalCoins));
    EXPECT_EQ(TextAt("WinAPrizePage/Content/SecondPage/CharacterName"), Players()->GetPlayerSkin(prize).name);
    EXPECT_EQ(raised, static_cast<int>(i) + 1);
  }
  // The batches are spent: a character that was locked, and the index goes on counting.
  const std::vector<int> locked = Players()->GetLockedCharacters();
  const int prize = Spin();
  EXPECT_NE(std::find(locked.begin(), locked.end(), prize), locked.end());
  // Three batches left the index at 3; a draw from all locked characters still adds one.
  EXPECT_EQ(User().characterBatch, 4);
  EXPECT_EQ(Players()->GetLockedCharacters().size(), locked.size() - 1);
}

TEST_F(WinAPrizeTest, OwnedBatchesAreSkippedAndThePriceTakesTheCoinsDownToZeroAtMost) {
  // These two are the whole first batch, so the first spin has to skip it.
  User().UnlockCharacter(4);
  User().UnlockCharacter(5);
  struct Case {
    int coins;
    int after;
  } cases[] = {{120, 0}, {50, 0}, {300, 180}};
  // With 50 coins the price of 120 is still accepted and the total stops at 0 instead of going to
  // -70.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins");
    gm->AddFreeStars(c.coins - gm->totalCoins);
    // Only the first case starts at batch 0. Its spin stores 2, the next draws from {9, 10}, and
    // the last from every locked character.
    const int batch = User().characterBatch;
    const int prize = Spin();
    EXPECT_TRUE(Owns(prize));
    EXPECT_EQ(gm->totalCoins, c.after);
    if (batch == 0) {
      // The first batch was all owned: the prize came from the second and the index is past both.
      EXPECT_EQ(prize, 7);
      EXPECT_EQ(User().characterBatch, 2);
    }
  }
}

TEST_F(WinAPrizeTest, TheVipBallInABatchCountsAsOwned) {
  const int vip = Players()->GetVipCharacter();
  ASSERT_EQ(std::count(User().characters.begin(), User().characters.end(), vip), 0);
  // The VIP ball is missing from the profile's list, yet the draw leaves it out: the first batch
  // becomes empty and is skipped, the second is left with 7 alone. That makes the result certain
  // and the index 2.
  Prize()->batches = Batches({{vip}, {vip, 7}});
  gm->AddFreeStars(200 - gm->totalCoins);
  EXPECT_EQ(Spin(), 7);
  EXPECT_EQ(User().characterBatch, 2);
  EXPECT_EQ(gm->totalCoins, 80);
}

TEST_F(WinAPrizeTest, WithEveryCharacterOwnedThereIsNoSpinAndNothingIsPaid) {
  // Characters are numbered by their place in the skin list, so this loop owns them all.
  for (size_t i = 0; i < Players()->playerSkins.size(); ++i) User().UnlockCharacter(static_cast<int>(i));
  gm->AddFreeStars(500 - gm->totalCoins);
  const int worn = User().currentCharacter;
  Open();
  EXPECT_FALSE(Shown("WinAPrizePage/Content/SpinButton"));
  EXPECT_TRUE(Shown("WinAPrizePage/Content/AllOwnedNote"));
  // Called directly, past the hidden button, to show that the method itself refuses to spin.
  Prize()->OpenGift();
  EXPECT_EQ(gm->totalCoins, 500);
  EXPECT_EQ(User().currentCharacter, worn);
  // -1 means that no prize has been drawn.
  EXPECT_EQ(Prize()->currentIndex, -1);
}

TEST_F(WinAPrizeTest, LeavingDuringTheWhirlWinsNothingAndPaysNothing) {
  gm->AddFreeStars(200 - gm->totalCoins);
  // The back button chooses its page from the current run; the endless level, not finished, leads
  // to the game over page.
  gm->currentLevel = gm->MainEndlessLevel;
  const std::vector<int> owned = User().characters;
  Open();
  Press("SpinButton");
  Press("BackButton");
  ASSERT_EQ(Page(), MenuPages::GameOverPage);
  // Ten times the length of the whirl, so a prize that still landed after leaving would show in
  // the checks below.
  Frames(120);
  EXPECT_EQ(gm->totalCoins, 200);
  EXPECT_EQ(User().characters, owned);
  EXPECT_EQ(User().characterBatch, 0);
  // Back on the page, SPIN is offered again.
  Open();
  EXPECT_TRUE(Shown("WinAPrizePage/Content/SpinButton"));
  EXPECT_EQ(Prize()->state, WinAPrizePage::State::Ready);
}

TEST_F(WinAPrizeTest, BackAndPlayReturnToTheRunThatLedHere) {
  // Enough for the four spins, which cost 480 together.
  gm->AddFreeStars(1000);
  struct Case {
    const char* what;
    bool finished;
    const char* button;
    MenuPages page;
  } cases[] = {
      {"back after a lost run", false, "BackButton", MenuPages::GameOverPage},
      {"back after a finished level", true, "BackButton", MenuPages::WinPage},
      {"play after a lost run: the same course again", false, "ContinueButton", MenuPages::InGamePage},
      {"play after a finished level: the level's next step", true, "ContinueButton", MenuPages::MainPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before ended on another page, so each starts again from the main page.
    ui->ChangePage(MenuPages::MainPage);
    Frames(1);
    bool continued = false;
    LevelInfoPtr level = gm->MainEndlessLevel;
    if (c.finished) {
      level = std::make_shared<LevelInfo>(World::Normal, PlayerType::Default01, PlayerVisuals::OneBall, "L", false,
                                          false, false, 2, 0, 0, true);
      // The next step of a finished level is the selector's; here it goes home.
      level->onContinueLevel = [&continued, this] {
        // The callback writes to a local of this iteration, which is still alive when the button
        // is pressed below.
        continued = true;
        ui->ChangePage(MenuPages::MainPage);
      };
    }
    // Set in both directions, because the endless level is one shared object and keeps its flag
    // between cases.
    level->finished = c.finished;
    gm->currentLevel = level;
    Spin();
    Press(c.button);
    EXPECT_EQ(Page(), c.page);
    // Only PLAY after a finished level runs the level's own next step; back goes to the win page
    // without it.
    EXPECT_EQ(continued, c.finished && std::string(c.button) == "ContinueButton");
    if (c.page == MenuPages::InGamePage) {
      // The very same level object, not a copy, and the player is alive again.
      EXPECT_EQ(gm->currentLevel, level);
      EXPECT_FALSE(PlayerManager::isPlayerDead);
    }
  }
}

}  // namespace
}  // namespace zorbly
