// The reachability check and the social manager against servers on 127.0.0.1: what the player
// is told (through a popup that records what the page manager forwards) and which callbacks
// run, and the sign-in, retries and leaderboard posts that follow.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/local_http_server.h"
#include "../core/spine_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/io/LogCapture.h"
#include "platform/services/GamesService.h"
#include "platform/services/WebRequest.h"
#include "services/NetworkAvailable.h"
#include "services/SocialManager.h"

namespace zorbly {
namespace {

struct Asked {
  std::string title, info, okText;
  MenuPopup::OnOk onOk;
};

// Stands in for the information popup: keeps what it was opened with.
struct RecordingInfoPopup : MenuPopup {
  std::vector<Asked> asked;
  void OpenPopup(const std::string& title, const std::string& info, const std::string& okText, OnOk _onOk) override {
    asked.push_back({title, info, okText, _onOk});
    MenuPopup::OpenPopup(title, info, okText, std::move(_onOk));
  }
};

struct RecordingScreen : MenuPopup {
  int opened = 0;
  void OpenPopup() override { ++opened; }
};

struct Calls {
  int ok = 0, noInternet = 0;
  NetworkAvailable::OnCheckCompelte Ok() {
    return [this] { ++ok; };
  }
  NetworkAvailable::OnCheckCompelte No() {
    return [this] { ++noInternet; };
  }
};

class NetworkTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    WebRequests::SetLoopbackOnly(true);
    Games().Open(dir.Path());
    GameObject* ui = scene->CreateGameObject("UIManager");
    popup = scene->CreateGameObject("InformationPopup", ui->transform)->AddComponent<RecordingInfoPopup>();
    uiManager = ui->AddComponent<UIManager>();
    uiManager->informationPopup = Ref<MenuPopup>(popup);
    GameObject* n = scene->CreateGameObject("NetworkAvailable");
    n->SetActive(false);
    network = n->AddComponent<NetworkAvailable>();
    network->addressesConfig = "";
  }
  void TearDown() override {
    WebRequests::StopAll();
    Games().Close();
    SpineTest::TearDown();
  }
  void Addresses(const std::string& first, const std::string& second) {
    network->referenceAddresses = {first, second};
    network->gameObject->SetActive(true);
  }
  // Frames of 1/60 s game time; a little real time passes in each, so that requests to the
  // loopback (which run in real time) can complete while the game time advances.
  void Seconds(double s) {
    int n = static_cast<int>(s * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      Engine::Instance().Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  UIManager* uiManager = nullptr;
  RecordingInfoPopup* popup = nullptr;
  NetworkAvailable* network = nullptr;
};

TEST_F(NetworkTest, VisibleCheckOutcomes) {
  enum class Site { Up, Down, Silent };
  struct Case {
    const char* what;
    Site first, second;
    int ok, noInternet;  // before any popup's OK
    const char* popupTitle;  // nullptr: no popup
  } cases[] = {
      {"online", Site::Up, Site::Down, 1, 0, nullptr},
      {"first address down, second up", Site::Down, Site::Up, 1, 0, nullptr},
      {"both down", Site::Down, Site::Down, 0, 0, "No Internet"},
      {"no answer within 5 s", Site::Silent, Site::Up, 0, 0, "No Internet Connection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    popup->asked.clear();
    test::LocalHttpServer up;
    auto silent = std::make_unique<test::LocalHttpServer>(test::LocalHttpServer::Mode::Hang);
    test::ClosedPort down;
    auto url = [&](Site s) { return s == Site::Up ? up.Url() : s == Site::Down ? down.Url() : silent->Url(); };
    Addresses(url(c.first), url(c.second));
    Calls calls;
    LogCapture log;
    network->PingService(calls.Ok(), calls.No());
    EXPECT_TRUE(network->timeOut);
    EXPECT_TRUE(log.Contains("TimeOut start: "));
    Seconds(5.5);  // past the time-out
    EXPECT_EQ(calls.ok, c.ok);
    EXPECT_EQ(calls.noInternet, c.noInternet);
    EXPECT_FALSE(network->timeOut);
    if (!c.popupTitle) {
      EXPECT_TRUE(popup->asked.empty());
      continue;
    }
    ASSERT_EQ(popup->asked.size(), 1u) << "one popup, and the time-out adds none after it";
    const Asked& a = popup->asked[0];
    EXPECT_EQ(a.title, c.popupTitle);
    EXPECT_EQ(a.info, "Please check your internet connection");
    EXPECT_EQ(a.okText, "Ok");
    if (std::string(c.popupTitle) == "No Internet") {
      ASSERT_TRUE(a.onOk) << "its OK reports the failure";
      a.onOk();
      EXPECT_EQ(calls.noInternet, 1);
    } else {
      EXPECT_FALSE(a.onOk);
      // The abandoned request is over: a server that now goes away makes no callback run.
      silent.reset();
      Seconds(1);
      EXPECT_EQ(calls.ok + calls.noInternet, 0);
      EXPECT_EQ(up.requests(), 0) << "the second address is never tried after the time-out";
    }
  }
}

TEST_F(NetworkTest, SilentCheckOutcomesShowNothing) {
  struct Case {
    const char* what;
    bool firstUp, secondUp;
    int ok, noInternet;
  } cases[] = {
      {"online", true, false, 1, 0},
      {"second address up", false, true, 1, 0},
      {"offline", false, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::LocalHttpServer up;
    test::ClosedPort down;
    Addresses(c.firstUp ? up.Url() : down.Url(), c.secondUp ? up.Url() : down.Url());
    Calls calls;
    network->SilentPingService(calls.Ok(), calls.No());
    Seconds(1);
    EXPECT_EQ(calls.ok, c.ok);
    EXPECT_EQ(calls.noInternet, c.noInternet);
    EXPECT_TRUE(popup->asked.empty());
    EXPECT_FALSE(network->timeOut);
  }
  // Offline with no failure callback: nothing to call, nothing shown.
  test::ClosedPort down;
  Addresses(down.Url(), down.Url());
  Calls calls;
  network->SilentPingService(calls.Ok(), nullptr);
  Seconds(1);
  EXPECT_EQ(calls.ok, 0);
  EXPECT_TRUE(popup->asked.empty());
}

TEST_F(NetworkTest, AVisibleChecksTimeOutCutsOffASilentCheck) {
  auto silent = std::make_unique<test::LocalHttpServer>(test::LocalHttpServer::Mode::Hang);
  test::ClosedPort down;
  Addresses(silent->Url(), down.Url());
  Calls quiet, shown;
  network->SilentPingService(quiet.Ok(), quiet.No());
  Seconds(1);
  network->PingService(shown.Ok(), shown.No());
  Seconds(5.5);
  ASSERT_EQ(popup->asked.size(), 1u);
  EXPECT_EQ(popup->asked[0].title, "No Internet Connection");
  // Were the silent check still running, the server going away would fail its request and
  // it would try the closed second address and report offline.
  silent.reset();
  Seconds(1);
  EXPECT_EQ(quiet.ok + quiet.noInternet, 0);
  EXPECT_EQ(shown.ok + shown.noInternet, 0);
}

TEST_F(NetworkTest, TheNoInternetOkCallsTheLastFailureCallbackOnly) {
  network->NoInternetCallbackInfoPopup();  // none set: nothing happens
  test::LocalHttpServer up;
  Addresses(up.Url(), up.Url());
  Calls first, second;
  network->PingService(first.Ok(), first.No());
  network->PingService(second.Ok(), second.No());
  network->NoInternetCallbackInfoPopup();
  EXPECT_EQ(first.noInternet, 0);
  EXPECT_EQ(second.noInternet, 1);
}

class SocialTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
    GameObject* s = scene->CreateGameObject("SocialManager");
    s->SetActive(false);
    social = s->AddComponent<SocialManager>();
    screen = scene->CreateGameObject("Leaderboards")->AddComponent<RecordingScreen>();
    social->leaderboardScreen = Ref<MenuPopup>(screen);
    gm->social = social;
    gm->network = network;
  }
  // Starts the social manager (its first frame) on the main page.
  void Launch(const std::string& first, const std::string& second) {
    Addresses(first, second);
    social->gameObject->SetActive(true);
    Frames(1);
    uiManager->currentPageIndex = static_cast<int>(MenuPages::MainPage);
  }

  GameManager* gm = nullptr;
  SocialManager* social = nullptr;
  RecordingScreen* screen = nullptr;
};

TEST_F(SocialTest, OnlineAtLaunchSignsInOnceAndTheButtonOpensTheScreen) {
  test::LocalHttpServer up;
  Launch(up.Url(), up.Url());
  Seconds(1);
  EXPECT_TRUE(social->isInitialized);
  EXPECT_EQ(Games().logins(), 1);
  social->CheckInit();  // the main page shown again: already signed in, nothing more
  Seconds(1);
  EXPECT_EQ(Games().logins(), 1);
  EXPECT_EQ(up.requests(), 1);
  social->ShowLeaderboard();
  EXPECT_EQ(screen->opened, 1);
  EXPECT_TRUE(popup->asked.empty());
}

TEST_F(SocialTest, TheButtonBeforeSignInSaysNoInternet) {
  test::ClosedPort down;
  Launch(down.Url(), down.Url());
  Seconds(0.5);
  social->ShowLeaderboard();
  ASSERT_EQ(popup->asked.size(), 1u);
  EXPECT_EQ(popup->asked[0].title, "No Internet");
  EXPECT_EQ(popup->asked[0].info, "Connect to the internet to access leaderboards");
  EXPECT_EQ(popup->asked[0].okText, "OK");
  EXPECT_FALSE(popup->asked[0].onOk);
  EXPECT_EQ(screen->opened, 0);
}

TEST_F(SocialTest, OfflineAtLaunchRetriesOnlyOnTheMainPageAndSignsInOnceOnline) {
  auto down = std::make_unique<test::ClosedPort>();
  const std::string url = down->Url();
  Launch(url, url);
  Seconds(1);
  EXPECT_FALSE(social->isInitialized);
  EXPECT_TRUE(social->retrying());

  // Another page: the loop ends at its next turn, and no check runs meanwhile.
  uiManager->currentPageIndex = static_cast<int>(MenuPages::LevelSelectorPage);
  Seconds(5.5);
  EXPECT_FALSE(social->retrying());

  // Back on the main page: its show checks again, and the failure starts the loop again.
  uiManager->currentPageIndex = static_cast<int>(MenuPages::MainPage);
  social->CheckInit();
  Seconds(0.5);
  EXPECT_TRUE(social->retrying());

  // The device comes online: signed in within the next turn of the loop.
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  down.reset();
  test::LocalHttpServer up(test::LocalHttpServer::Mode::Answer, 200, "ok", port);
  Seconds(5.5);
  EXPECT_TRUE(social->isInitialized);
  EXPECT_EQ(Games().logins(), 1);
  Seconds(5.5);
  EXPECT_FALSE(social->retrying());
  EXPECT_EQ(Games().logins(), 1) << "a sign-in happens once";
}

TEST_F(SocialTest, ReturningFromTheBackgroundChecksOnceOnTheMainPage) {
  test::LocalHttpServer up;
  test::ClosedPort down;
  Launch(down.Url(), down.Url());
  uiManager->currentPageIndex = static_cast<int>(MenuPages::LevelSelectorPage);
  Seconds(5.5);  // the launch's loop has ended off the main page
  network->referenceAddresses = {up.Url(), up.Url()};
  social->OnApplicationPause(true);
  social->OnApplicationPause(false);
  Seconds(1);
  EXPECT_EQ(up.requests(), 0) << "not on the main page: no check";
  uiManager->currentPageIndex = static_cast<int>(MenuPages::MainPage);
  social->OnApplicationPause(true);
  social->OnApplicationPause(false);
  Seconds(1);
  EXPECT_EQ(up.requests(), 1);
  EXPECT_TRUE(social->isInitialized);
}

TEST_F(SocialTest, BestScoresGoToTheBoardOfTheirPlayerType) {
  test::LocalHttpServer up;
  Launch(up.Url(), up.Url());
  Seconds(1);
  ASSERT_TRUE(social->isInitialized);
  struct Case {
    PlayerType type;
    const char* board;
  } cases[] = {
      {PlayerType::TimePlayer, "zorbly_timelimit"},   {PlayerType::ThreePointLimit, "zorbly_longshot"},
      {PlayerType::WallToWall, "zorbly_walltowall"},  {PlayerType::FlappyPlayer, "zorbly_main"},
      {PlayerType::Default01, "zorbly_main"},         {PlayerType::LimitPlayer, "zorbly_main"},
      {PlayerType::HoldPlayer, "zorbly_main"},
  };
  int best = gm->bestScore;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    EXPECT_EQ(social->GetLdbIdsFrom(c.type, World::Reverse), c.board) << "the world does not matter";
    gm->currentLevel = std::make_shared<LevelInfo>(World::Normal, c.type, PlayerVisuals::OneBall, "E", true, false,
                                                   false, 0, 0, 0, true, OnLevelAction{}, nullptr);
    gm->SetBestScore(++best);
    auto all = Games().AllScores();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().leaderboard, c.board);
    EXPECT_EQ(all.back().score, best);
    gm->SetBestScore(best);  // equal: nothing posted
    EXPECT_EQ(Games().AllScores().size(), all.size());
  }
  // 64-bit scores reach the board whole.
  social->PostToLeaderboard(6'000'000'000LL, PlayerType::Default01, World::Normal);
  EXPECT_EQ(Games().AllScores().back().score, 6'000'000'000LL);
}

TEST_F(SocialTest, ABestMadeBeforeSignInIsNeverPosted) {
  auto down = std::make_unique<test::ClosedPort>();
  const std::string url = down->Url();
  Launch(url, url);
  Seconds(0.5);
  gm->SetBestScore(gm->bestScore + 5);
  EXPECT_TRUE(Games().AllScores().empty());
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  down.reset();
  test::LocalHttpServer up(test::LocalHttpServer::Mode::Answer, 200, "ok", port);
  Seconds(5.5);
  ASSERT_TRUE(social->isInitialized);
  EXPECT_TRUE(Games().AllScores().empty()) << "signing in later posts nothing of before";
}

}  // namespace
}  // namespace zorbly

namespace zorbly {
namespace {

// A copy (a prefab instance) takes what scene data configures, never what a check or a
// sign-in is doing.
TEST_F(SocialTest, ACopyTakesTheConfigurationNotTheRunState) {
  test::LocalHttpServer up;
  Launch(up.Url(), up.Url());
  Seconds(1);
  ASSERT_TRUE(social->isInitialized);
  network->PingService(nullptr, [] {});
  ASSERT_TRUE(network->timeOut);
  social->androidMain = "board_of_the_scene";

  NetworkAvailable* n2 = scene->Instantiate(*network->gameObject)->GetComponent<NetworkAvailable>();
  SocialManager* s2 = scene->Instantiate(*social->gameObject)->GetComponent<SocialManager>();
  ASSERT_TRUE(n2 && s2);
  EXPECT_EQ(n2->referenceAddresses, network->referenceAddresses);
  EXPECT_FALSE(n2->timeOut);
  EXPECT_FALSE(n2->noInternetCallback);
  EXPECT_EQ(s2->androidMain, "board_of_the_scene");
  EXPECT_EQ(s2->leaderboardScreen.get(), screen);
  EXPECT_FALSE(s2->isInitialized);
  EXPECT_FALSE(s2->socialHandler.get()) << "a copy makes its handler on its own first frame";
}

}  // namespace
}  // namespace zorbly
