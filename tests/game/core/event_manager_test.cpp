// The event bus: order, snapshots, self-removal and the reward entry point's guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "platform/io/LogCapture.h"

namespace zorbly {
namespace {

// Checks the shared event hub: handlers are added to its public events, and the Send methods raise
// them. Every test works on the same instance, so subscriptions would leak from one test to the
// next if the fixture did not clear them on both sides. Most handlers are lambdas that capture
// locals by reference, which makes the clearing at the end as important as the one at the start.
class EventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::Instance().ClearAll(); }
  void TearDown() override { EventManager::Instance().ClearAll(); }
  EventManager& ev = EventManager::Instance();
};

TEST_F(EventManagerTest, InstanceIsOneHub) { EXPECT_EQ(&EventManager::Instance(), &EventManager::Instance()); }

TEST_F(EventManagerTest, RaisingWithoutSubscribersDoesNothingAndLogsNothing) {
  // Created before the first raise, so that a line logged by any of them is captured.
  LogCapture log;
  ev.SendPlayerCreatedEvent(nullptr);
  ev.SendPlayerDeathEvent();
  ev.SendPlayerDeathEventA("layer01");
  ev.SendOnFinishLevelEvent();
  ev.SendPlayerCoinEvent(2);
  ev.SendOnPlayerJumpEvent();
  ev.SendChangeCharacter(nullptr);
  ev.SendChangeSkin(PlayerSkin{});
  ev.SendOnStartGameEvent(nullptr, true);
  ev.SendOnRewardCurrency(50);
  ev.SendPlayerPerfect(true);
  ev.SendTimePlayerTime(1.5f);
  ev.SendOnThreePointLimit(true);
  ev.SendOnPlayerHitWall();
  ev.SendCantJump();
  ev.SendOnRimExplode({1, 2, 3}, nullptr);
  ev.SendUnderpassEvent();
  ev.SendOnChainHit();
  ev.SendOnNoMoreTaps();
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventManagerTest, SubscribersRunInOrderWithTheArgumentsAndEveryRaiseCounts) {
  std::vector<std::string> calls;
  ev.onPlayerDeathA.Add([&](const std::string& l) { calls.push_back("a:" + l); });
  ev.onPlayerDeathA.Add([&](const std::string& l) { calls.push_back("b:" + l); });
  ev.SendPlayerDeathEventA("L3");
  ev.SendPlayerDeathEventA("L4");
  // One raise runs through all its handlers, in the order they were added, before the next raise
  // begins.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:L3", "b:L3", "a:L4", "b:L4"}));

  int deaths = 0;
  ev.onPlayerDeath.Add([&] { ++deaths; });
  ev.onPlayerDeath.Add([&] { ++deaths; });
  ev.SendPlayerDeathEvent();
  ev.SendPlayerDeathEvent();  // two deaths in one frame reach everyone twice
  EXPECT_EQ(deaths, 4);
}

// Supplies member-function handlers, which are removed by naming the same object and method that
// were added.
struct Listener {
  int coins = 0;
  int hits = 0;
  void OnCoin(int p) { coins += p; }
  void OnHitOnce() {
    ++hits;
    EventManager::Instance().onPlayerHitWall.Remove(this, &Listener::OnHitOnce);
  }
};

TEST_F(EventManagerTest, MemberHandlerAddedTwiceRunsTwiceAndRemoveTakesOne) {
  Listener l;
  ev.onPlayerCoin.Add(&l, &Listener::OnCoin);
  ev.onPlayerCoin.Add(&l, &Listener::OnCoin);
  ev.SendPlayerCoinEvent(2);
  // Two registrations of the same handler give 2 + 2 = 4; with one removed, the next raise adds
  // only 2, giving 6.
  EXPECT_EQ(l.coins, 4);
  ev.onPlayerCoin.Remove(&l, &Listener::OnCoin);
  ev.SendPlayerCoinEvent(2);
  EXPECT_EQ(l.coins, 6);
}

TEST_F(EventManagerTest, SelfRemovalInsideHandlerAppliesToTheNextRaiseOnly) {
  Listener l;
  int later = 0;
  ev.onPlayerHitWall.Add(&l, &Listener::OnHitOnce);
  // Added during the raise: not called by it.
  ev.onPlayerHitWall.Add([&] { ev.onPlayerHitWall.Add([&] { ++later; }); });
  ev.SendOnPlayerHitWall();
  EXPECT_EQ(l.hits, 1);
  EXPECT_EQ(later, 0);
  ev.SendOnPlayerHitWall();
  EXPECT_EQ(l.hits, 1);
  // The counter added during the first raise runs now. This raise adds a second counter, which is
  // not called yet, so the result is 1 and not 2.
  EXPECT_EQ(later, 1);
}

TEST_F(EventManagerTest, StartGameCarriesTheDescriptorAndTheMainFlag) {
  auto info = std::make_shared<LevelInfo>();
  info->level = "Levels/x";
  LevelInfoPtr got;
  bool main = false;
  ev.onStartGame.Add([&](const LevelInfoPtr& i, bool m) {
    got = i;
    main = m;
  });
  ev.SendOnStartGameEvent(info, true);
  // Compares shared pointers: the handler gets the very descriptor that was sent, not an equal
  // copy.
  EXPECT_EQ(got, info);
  EXPECT_TRUE(main);
}

}  // namespace
}  // namespace zorbly
