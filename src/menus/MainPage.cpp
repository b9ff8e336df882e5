/*
 * Refreshes the hub's hints, best score and background course when the page is shown, and turns
 * button presses into page changes, popup requests and analytics events. Page changes go through
 * UIManager by way of Go, while a run is started by sending the start-game event before the
 * in-game page is requested. The managers are looked up at the moment of use and tested for null,
 * so a press made without one is skipped or logged.
 */
#include "menus/MainPage.h"

#include <string>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PlayerLink.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/EventLog.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"
#include "services/SocialManager.h"

namespace zorbly {

// Declared in the header for use outside this page; without a game manager or audio manager the
// click is silent.
void PlayButtonSound() {
  if (GameManager* gm = GameManager::Instance())
    if (AudioManager* a = gm->audioManager.get()) a->PlayButtonSound();
}

namespace {
// One event name serves the buttons that report here; the button is told apart by the ButtonName
// value.
void ButtonPressed(const char* name) { Analytics().Send("qelvo.ButtonPressed", {{"ButtonName", name}}); }
void Go(MenuPages page) {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(page);
}
}  // namespace

// The panel itself is not touched here; activateDebug decides only whether the button that toggles
// it can be seen.
void MainPage::Start() {
  if (debugButton) debugButton->SetActive(activateDebug);
}

// Runs on each visit, so a hint started on an earlier visit must also be stopped here once its
// condition no longer holds. Without user data the login count is 0, which leaves both the levels
// hint and the share button off.
void MainPage::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  UserData* user = gm ? gm->userData.get() : nullptr;
  int logins = user ? user->totalLogin : 0;
  // Not signed in yet: check again (and keep retrying while this page stays up).
  if (SocialManager* social = gm ? gm->social.get() : nullptr) social->CheckInit();

  // Levels-button attention.
  bool wanted = user && logins % 2 == 0 && user->totalGamesPlayed >= GamesToDisplay &&
                gm->bestScore < MaxBestScoreToDisplay;
  // With the default limits, 4 logins, 15 games and a best score of 1 start the hint; 5 logins or
  // a best score of 2 stop it. The isPlaying test keeps a clip that is already running from being
  // restarted and from queuing a second delayed mode clip.
  Animation* levels = levelSelectorAnim.get();
  if (wanted && levels && !levels->isPlaying()) {
    levels->Play();
    StartRoutine(PlayModeAnimLater());
  } else if (!wanted && levels && levels->isPlaying()) {
    levels->Stop();
    if (Animation* m = levelSelectorModeAnim.get()) m->Stop();
  }

  // Characters-button attention.
  if (Animation* store = storeBtnAnim.get()) {
    // The game manager decides whether this hint is due; when it is not, a clip still running from
    // before is stopped.
    if (gm && gm->PlayBtnAnim()) {
      Log::Info("Play anim btn");
      store->Play();
    } else if (store->isPlaying()) {
      store->Stop();
    }
  }

  if (gm) {
    player_link::AttachVisualFromMainPage(gm->MainEndlessLevel);
    gm->LoadDefault();
  }

  Log::Info("User Total Login: " + std::to_string(logins));
  // With the default start of 5 the button shows at logins 5, 7 and 9 but not at 6. The levels
  // hint needs an even count, so the two never compete for attention on the same visit.
  if (shareButton) shareButton->SetActive(logins >= shareButtonStartShow && logins % 2 == 1);
  if (Text* t = bestScoreUI.get()) t->text = "Best Score: " + std::to_string(gm ? gm->bestScore : 0);
  if (gm && gm->MainEndlessLevel) Log::Info("Playing " + gm->MainEndlessLevel->level);
}

// Starts the second clip a tenth of a second after the levels clip, so the two run staggered. The
// reference is read after the wait because the animation may be gone by then.
Routine MainPage::PlayModeAnimLater() {
  co_await WaitSeconds(0.1f);
  if (Animation* m = levelSelectorModeAnim.get()) m->Play();
}

// Sends the player to the tutorial until playedTutorial is set, and afterwards straight into the
// main endless course.
void MainPage::OnStartGame() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->userData) {
    Log::Error("MainPage.OnStartGame: no game manager; nothing to start");
    return;
  }
  if (gm->userData->playedTutorial) {
    // The course is tested before the event goes out, so a run is never announced with a null
    // level and the player stays on this page.
    if (!gm->MainEndlessLevel) {
      Log::Error("MainPage.OnStartGame: the main endless course is not built yet");
      return;
    }
    EventManager::Instance().SendOnStartGameEvent(gm->MainEndlessLevel, true);
    Go(MenuPages::InGamePage);
  } else {
    Go(MenuPages::TutorialPage);
  }
}

void MainPage::OnLevelSelectorPage() {
  PlayButtonSound();
  ButtonPressed("Levels");
  Go(MenuPages::LevelSelectorPage);
}

void MainPage::OnModLevelPlage() {
  PlayButtonSound();
  ButtonPressed("Modes");
  Go(MenuPages::GamemodsPage);
}

void MainPage::OnStoreButton() {
  PlayButtonSound();
  Go(MenuPages::CharacterSelectPage);
  ButtonPressed("Store");
}

void MainPage::OnAboutUsButton() {
  PlayButtonSound();
  Go(MenuPages::AboutUsPage);
  ButtonPressed("AboutUs");
}

void MainPage::OnLeaderboardsBtn() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  if (SocialManager* social = gm ? gm->social.get() : nullptr) social->ShowLeaderboard();
  ButtonPressed("Leaderboards");
}

void MainPage::OnChangeSoundButton() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->OpenSoundPopup();
  ButtonPressed("Sound");
}

void MainPage::OnShareButton() {
  if (UIManager* ui = UIManager::Instance()) ui->OpenInvitePopup();
}

void MainPage::OnDebugButton() {
  if (debugPanel) debugPanel->SetActive(!debugPanel->activeSelf());
}

// Passes the three boxes on as raw text, without parsing or range checks here; a box that is not
// configured counts as an empty string.
void MainPage::OnFieldChanged() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  auto text = [](const Ref<InputField>& f) { return f ? f->text : std::string(); };
  gm->DebugChangeEnvironmentColor(text(r), text(g), text(b));
}

void MainPage::TestPopup() {
  if (UIManager* ui = UIManager::Instance()) ui->OpenInformationPopup("TestTitle", "teste info", "blabla", {});
}

void MainPage::TestAudio(int x) {
  if (GameManager* gm = GameManager::Instance())
    if (AudioManager* a = gm->audioManager.get()) a->ChangeBackgroundMusic(x);
}

// Registration happens during static initialisation. The quoted names are separate from the C++
// identifiers, so renaming a member does not rename its entry, and a new button handler needs its
// own Method line to be reachable by name.
static const bool kMainPageRegistered = RegisterComponent<MainPage>("MainPage", [](FieldList<MainPage>& f) {
  AddMenuPageFields(f);
  f.Add("levelSelectorAnim", &MainPage::levelSelectorAnim);
  f.Add("levelSelectorModeAnim", &MainPage::levelSelectorModeAnim);
  f.Add("storeBtnAnim", &MainPage::storeBtnAnim);
  f.Add("shareButton", &MainPage::shareButton);
  f.Add("shareButtonStartShow", &MainPage::shareButtonStartShow);
  f.Add("bestScoreUI", &MainPage::bestScoreUI);
  f.Add("GamesToDisplay", &MainPage::GamesToDisplay);
  f.Add("MaxBestScoreToDisplay", &MainPage::MaxBestScoreToDisplay);
  f.Add("activateDebug", &MainPage::activateDebug);
  f.Add("debugButton", &MainPage::debugButton);
  f.Add("debugPanel", &MainPage::debugPanel);
  f.Add("r", &MainPage::r);
  f.Add("g", &MainPage::g);
  f.Add("b", &MainPage::b);
  f.Method("OnStartGame", &MainPage::OnStartGame);
  f.Method("OnLevelSelectorPage", &MainPage::OnLevelSelectorPage);
  f.Method("OnModLevelPlage", &MainPage::OnModLevelPlage);
  f.Method("OnStoreButton", &MainPage::OnStoreButton);
  f.Method("OnAboutUsButton", &MainPage::OnAboutUsButton);
  f.Method("OnLeaderboardsBtn", &MainPage::OnLeaderboardsBtn);
  f.Method("OnChangeSoundButton", &MainPage::OnChangeSoundButton);
  f.Method("OnShareButton", &MainPage::OnShareButton);
  f.Method("OnDebugButton", &MainPage::OnDebugButton);
  f.Method("OnFieldChanged", &MainPage::OnFieldChanged);
  f.Method("TestPopup", &MainPage::TestPopup);
  f.Method("TestAudio", &MainPage::TestAudio);
});

}  // namespace zorbly
