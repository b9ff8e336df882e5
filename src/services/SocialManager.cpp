/*
 * Signs the player in once a silent reachability check succeeds, and holds back score posts and
 * the leaderboard screen until then. Start builds the handler and runs the first check; a failed
 * one starts a retry loop that lasts only while the main page is current, and CheckInit or a
 * return from pause can check again outside it. These routes all end in Initialize, whose flag
 * stops further attempts. Showing the boards goes through the handler and back to OpenScreen.
 */
#include "services/SocialManager.h"

#include "core/GameManager.h"
#include "menus/MenuPopup.h"
#include "menus/UIManager.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Automation.h"
#include "platform/services/GamesService.h"
#include "services/NetworkAvailable.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<SocialManager>("SocialManager", [](FieldList<SocialManager>& f) {
  f.Add("androidMain", &SocialManager::androidMain);
  f.Add("androidLongShot", &SocialManager::androidLongShot);
  f.Add("androidWallToWall", &SocialManager::androidWallToWall);
  f.Add("androidTimeLimit", &SocialManager::androidTimeLimit);
  f.Add("leaderboardsConfig", &SocialManager::leaderboardsConfig);
  f.Add("leaderboardScreen", &SocialManager::leaderboardScreen);
  f.Method("ShowLeaderboard", &SocialManager::ShowLeaderboard);
  f.Method("CheckInit", &SocialManager::CheckInit);
});

// Without a page manager this is false, so neither the retry loop nor the resume check runs.
bool MainPageIsCurrent() {
  UIManager* ui = UIManager::Instance();
  return ui && ui->currentPageIndex == static_cast<int>(MenuPages::MainPage);
}
}  // namespace

// ---- the phone handler ----
void SocialAndroid::LoginSocial() { Log::Info(Games().Authenticate() ? "Login Success" : "Login failed"); }

// The tag goes unused, and a refused score is only logged: the caller gets no result.
void SocialAndroid::PostScoreToLeaderboard(int64_t score, const std::string& leaderboardId, const std::string&) {
  Log::Info(Games().ReportScore(score, leaderboardId) ? "Post score Success" : "Post score failed");
}

void SocialAndroid::ShowLeaderboard() {
  if (showScreen_) showScreen_();
}

// ---- the manager ----
void SocialManager::Awake() {
  LoadIds();
  if (!dumpProvider_) {
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
      out["social"] = {{"isInitialized", isInitialized},
                       {"loggedIn", Games().authenticated()},
                       {"logins", Games().logins()},
                       {"retrying", retrying()},
                       {"posts", posts_},
                       {"popupsAsked", askedPopups_}};
    });
  }
}

void SocialManager::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void SocialManager::LoadIds() {
  if (leaderboardsConfig.empty()) return;
  if (!androidMain.empty() && !androidLongShot.empty() && !androidWallToWall.empty() && !androidTimeLimit.empty())
    return;
  std::string why;
  auto j = LoadJsonObject(leaderboardsConfig, &why);
  if (!j) {
    Log::Error("SocialManager: leaderboard config \"" + leaderboardsConfig + "\" " + why);
    return;
  }
  // The config fills only the gaps. If the scene sets androidMain alone, that value stays and the
  // other three are looked up; a key that is absent or not a string leaves its field unchanged.
  auto fill = [&](std::string& field, const char* key) {
    const Json* v = Member(*j, key);
    if (field.empty() && v && v->is_string()) field = v->get<std::string>();
  };
  fill(androidMain, "androidMain");
  fill(androidLongShot, "androidLongShot");
  fill(androidWallToWall, "androidWallToWall");
  fill(androidTimeLimit, "androidTimeLimit");
}

NetworkAvailable* SocialManager::Network() const {
  GameManager* gm = GameManager::Instance();
  NetworkAvailable* n = gm ? gm->network.get() : nullptr;
  if (!n) Log::Error("SocialManager: no reachability check in the scene; the player is not signed in");
  return n;
}

void SocialManager::Start() {
  Ref<SocialManager> self(this);
  // Has to exist before the check can succeed, because Initialize skips the login without a
  // handler yet still sets the flag. The callback holds a Ref, as shared ownership may let the
  // handler outlive this component.
  socialHandler = std::make_shared<SocialAndroid>([self] {
    if (SocialManager* s = self.get()) s->OpenScreen();
  });
  if (NetworkAvailable* n = Network()) {
    n->SilentPingService(
        [self] {
          if (SocialManager* s = self.get()) s->Initialize();
        },
        [self] {
          if (SocialManager* s = self.get()) s->StartInternetConnection();
        });
  }
}

void SocialManager::Initialize() {
  if (SocialBase* h = socialHandler.get()) {
    h->InitializeSocial();
    h->LoginSocial();
  }
  // Signed in or not, from now on: a failed login is not tried again.
  isInitialized = true;
}

void SocialManager::StartInternetConnection() {
  if (retrying()) return;  // one retry loop at a time
  retry_ = StartRoutine(InternetRetry());
}

Routine SocialManager::InternetRetry() {
  Ref<SocialManager> self(this);
  // Both conditions are read again after each wait, so leaving the main page ends the loop at its
  // next pass. If the device comes online 7 seconds in, the passes at 0 and 5 fail and the one at
  // 10 signs in.
  while (!isInitialized && MainPageIsCurrent()) {
    if (NetworkAvailable* n = Network()) {
      // The loop does not wait for the answer, so a slow check can overlap the next; the flag test
      // in the callback keeps a second success from logging in again.
      n->SilentPingService(
          [self] {
            if (SocialManager* s = self.get(); s && !s->isInitialized) s->Initialize();
          },
          nullptr);
    }
    co_await WaitSeconds(kRetrySeconds);
  }
}

// Unlike the check on resume, a failure here starts the retry loop, which brings it back after
// leaving the main page had ended it.
void SocialManager::CheckInit() {
  if (isInitialized) return;
  Ref<SocialManager> self(this);
  if (NetworkAvailable* n = Network()) {
    n->SilentPingService(
        [self] {
          if (SocialManager* s = self.get(); s && !s->isInitialized) s->Initialize();
        },
        [self] {
          if (SocialManager* s = self.get()) s->StartInternetConnection();
        });
  }
}

void SocialManager::OnApplicationPause(bool paused) {
  if (paused || isInitialized || !MainPageIsCurrent()) return;
  Ref<SocialManager> self(this);
  if (NetworkAvailable* n = Network()) {
    n->SilentPingService(
        [self] {
          if (SocialManager* s = self.get(); s && !s->isInitialized) s->Initialize();
        },
        nullptr);
  }
}

// Player types without a board of their own share the main one.
LdbIds SocialManager::LdbOf(PlayerType gameMode) {
  switch (gameMode) {
    case PlayerType::TimePlayer: return LdbIds::TimeLimit;
    case PlayerType::ThreePointLimit: return LdbIds::LongShot;
    case PlayerType::WallToWall: return LdbIds::WallToWall;
    default: return LdbIds::Main;
  }
}

const std::string& SocialManager::GetLdbId(LdbIds id) const {
  switch (id) {
    case LdbIds::LongShot: return androidLongShot;
    case LdbIds::WallToWall: return androidWallToWall;
    case LdbIds::TimeLimit: return androidTimeLimit;
    case LdbIds::Main: break;
  }
  return androidMain;
}

const std::string& SocialManager::GetLdbIdsFrom(PlayerType gameMode, World) const { return GetLdbId(LdbOf(gameMode)); }

void SocialManager::PostToLeaderboard(int64_t bestScore, PlayerType gameMode, World world) {
  // A score that arrives before the sign-in is dropped, not queued.
  if (!isInitialized) return;
  if (SocialBase* h = socialHandler.get()) {
    h->PostScoreToLeaderboard(bestScore, GetLdbIdsFrom(gameMode, world), "");
    // Counts the posts handed over, accepted or not.
    posts_ = posts_ + 1;
  }
}

void SocialManager::ShowLeaderboard() {
  // The flag says that a login was tried, not that it succeeded, so after a failed login the
  // screen still opens instead of the popup.
  if (isInitialized) {
    if (SocialBase* h = socialHandler.get()) h->ShowLeaderboard();
    return;
  }
  const std::string title = "No Internet", text = "Connect to the internet to access leaderboards";
  askedPopups_.push_back(title + " / " + text + " / OK");
  if (UIManager* ui = UIManager::Instance()) ui->OpenInformationPopup(title, text, "OK", nullptr);
}

void SocialManager::OpenScreen() {
  if (MenuPopup* p = leaderboardScreen.get()) p->OpenPopup();
  else Log::Error("SocialManager: no leaderboard screen in the scene");
}

}  // namespace zorbly
