// The advert manager between the advert service and the pages: the service's reports only
// set flags, and the page's callback runs in the frame after, exactly once per showing; a
// failed fetch is tried again 20 s later. Also the desktop stand-in's headless policies and
// the application keys' config.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../core/spine_test_support.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/services/AdvertStandIn.h"
#include "platform/services/Adverts.h"
#include "platform/services/Automation.h"
#include "services/AdsManager.h"

namespace zorbly {
namespace {

// A service the test drives by hand.
struct FakeAdverts : AdvertService {
  Handlers h;
  int fetches = 0;
  int shows = 0;
  bool ready = true;
  std::string android, ios;
  void SetAppKeys(const std::string& a, const std::string& i) override {
    android = a;
    ios = i;
  }
  void RequestConsent() override {}
  void ShowConsentPrompt() override {}
  void SetHandlers(Handlers handlers) override { h = std::move(handlers); }
  void FetchRewardedVideo() override { ++fetches; }
  bool IsRewardedVideoReady() const override { return ready; }
  void ShowRewardedVideo() override { ++shows; }
};

class AdsManagerTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    Adverts::SetCurrent(&fake);
    ads = scene->CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    Frames(1);  // Start: keys, consent, handlers, the first fetch
  }
  void TearDown() override {
    Adverts::SetCurrent(nullptr);
    SpineTest::TearDown();
  }
  // A request whose results land in `calls`.
  void Request(std::vector<bool>& calls) {
    ads->ShowRewardBasedVideo([&calls](bool rewarded) { calls.push_back(rewarded); });
  }

  FakeAdverts fake;
  AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, StartGivesTheServiceItsKeysAndFetchesAVideo) {
  EXPECT_EQ(fake.fetches, 1);
  EXPECT_EQ(fake.android, "zorblyrewarded01");
  EXPECT_EQ(fake.ios, "5a0b1c2d3e4f56789abc");
  ASSERT_TRUE(fake.h.closed && fake.h.opened && fake.h.rewarded && fake.h.failedToLoad);
  EXPECT_TRUE(ads->IsRewardVideoAvailable());
  fake.ready = false;
  EXPECT_FALSE(ads->IsRewardVideoAvailable());
}

TEST_F(AdsManagerTest, TheCallbackRunsOnceInTheFrameAfterTheVideoClosed) {
  struct Case {
    const char* name;
    bool watched;
  };
  for (const Case& c : {Case{"closed before its end", false}, Case{"watched to the end, then closed", true}}) {
    SCOPED_TRACE(c.name);
    std::vector<bool> calls;
    Request(calls);
    fake.h.opened();
    if (c.watched) fake.h.rewarded();
    fake.h.closed();
    EXPECT_TRUE(calls.empty()) << "reports only set flags";
    Frames(1);
    EXPECT_EQ(calls, std::vector<bool>{c.watched});
    EXPECT_FALSE(ads->onVideoClosed);
    Frames(3);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(ads->videoClosed || ads->videoReward);
  }
}

TEST_F(AdsManagerTest, ASecondRequestBeforeTheCloseReplacesTheFirstCallback) {
  std::vector<bool> first, second;
  Request(first);
  fake.h.opened();
  Request(second);
  fake.h.rewarded();
  fake.h.closed();
  Frames(2);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<bool>{true});
  EXPECT_EQ(fake.shows, 2);
}

TEST_F(AdsManagerTest, ARewardFromAnEarlierShowingDoesNotCountForTheNextOne) {
  std::vector<bool> calls;
  Request(calls);
  fake.h.opened();
  fake.h.closed();
  Frames(1);
  fake.h.rewarded();  // late, after the hand-off
  Request(calls);
  fake.h.opened();    // clears it
  fake.h.closed();
  Frames(1);
  EXPECT_EQ(calls, (std::vector<bool>{false, false}));
}

TEST_F(AdsManagerTest, EachFailedFetchIsTriedAgainOnce20SecondsLater) {
  ASSERT_EQ(fake.fetches, 1);
  fake.h.failedToLoad("No fill");
  Frames(1);  // the flag is taken here and the retry scheduled
  Frames(20 * 60 - 2);
  EXPECT_EQ(fake.fetches, 1);
  Frames(3);
  EXPECT_EQ(fake.fetches, 2);
  Frames(30 * 60);
  EXPECT_EQ(fake.fetches, 2) << "one retry per failure";

  // Two failures half a second apart: two retries, each 20 s after its own failure.
  fake.h.failedToLoad("No fill");
  Frames(30);
  fake.h.failedToLoad("No fill");
  Frames(20 * 60 - 28);
  EXPECT_EQ(fake.fetches, 3);
  Frames(30);
  EXPECT_EQ(fake.fetches, 4);
  Frames(60);
  EXPECT_EQ(fake.fetches, 4);
}

TEST_F(AdsManagerTest, BadApplicationKeysAreReportedAndLeftEmpty) {
  test::TempDir assets;
  std::filesystem::create_directories(assets.Path() + "/config");
  struct Case {
    const char* text;  // nullptr: no file at all
    bool androidOk, iosOk;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, false, false, "not found"},
      {"{\"androidAppKey\": ", false, false, "is not a JSON object"},
      {"[1, 2]", false, false, "is not a JSON object"},
      {"{\"androidAppKey\": \"short\", \"iosAppKey\": \"5a0b1c2d3e4f56789abc\"}", false, true, "androidAppKey must be"},
      {"{\"androidAppKey\": \"zorblyrewarded01\", \"iosAppKey\": \"5a0b1c2d3e4f56789abz\"}", true, false, "iosAppKey must be"},
      {"{\"androidAppKey\": \"zorblyrewarded01\", \"iosAppKey\": 12}", true, false, "iosAppKey must be"},
  };
  Resources::SetRoot(assets.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    std::string path = assets.Path() + "/config/keys.json";
    std::filesystem::remove(path);
    if (c.text) std::ofstream(path) << c.text;
    ads->appKeysConfig = "config/keys";
    LogCapture log;
    EXPECT_FALSE(ads->LoadAppKeys());
    EXPECT_EQ(!ads->androidAppKey.empty(), c.androidOk);
    EXPECT_EQ(!ads->iosAppKey.empty(), c.iosOk);
    EXPECT_TRUE(log.Contains(c.message)) << (log.lines.empty() ? "" : log.lines.back());
  }
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
}

// The stand-in without a window, as --ads sets it: the callback's value and when it comes.
TEST_F(AdsManagerTest, TheStandInFollowsTheHeadlessPolicy) {
  struct Case {
    const char* policy;
    bool ready;
    std::optional<bool> result;  // none: nothing is shown or called
    float latestSeconds;         // the callback comes by then
  };
  const Case cases[] = {
      {"reward", true, true, 4.2f},
      {"skip", true, false, 1.2f},
      {"nofill", false, std::nullopt, 0},
      {"", false, std::nullopt, 0},  // headless, nothing asked: nobody to watch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    NewScene();
    Automation::SetAdsPolicy(c.policy);
    GameObject* host = scene->CreateGameObject("AdvertVideo");
    AdvertStandIn* standIn = host->AddComponent<AdvertStandIn>();
    ASSERT_EQ(Adverts::Current(), standIn);
    ads = scene->CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    Frames(2);  // the first fetch is answered
    EXPECT_EQ(ads->IsRewardVideoAvailable(), c.ready);
    std::vector<bool> calls;
    if (ads->IsRewardVideoAvailable()) Request(calls);
    int frames = 0;
    while (calls.empty() && frames < 10 * 60) {
      Frames(1);
      ++frames;
    }
    if (c.result) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], *c.result);
      EXPECT_LE(frames, c.latestSeconds * 60);
      EXPECT_GE(frames, (c.latestSeconds - 0.5f) * 60);
      Frames(2);
      EXPECT_TRUE(ads->IsRewardVideoAvailable()) << "the next video is fetched at once";
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_FALSE(standIn->isShowing());
    }
  }
}

}  // namespace
}  // namespace zorbly
