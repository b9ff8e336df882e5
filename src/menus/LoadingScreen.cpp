/*
 * Times the loading wait and hands over to the main page. Show picks the length of the wait and
 * stores its end as a game time. Update rewrites the countdown label from the time left, and once
 * none is left it changes the page and initialises the audio.
 */
#include "menus/LoadingScreen.h"

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {

void LoadingScreen::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  // totalLogin has to count the current launch already, since 1 selects the long wait; without
  // user data the short one is used.
  bool firstLaunch = gm && gm->userData && gm->userData->totalLogin == 1;
  TimeToWait = firstLaunch ? timeToWaitFirstTimeForAbove : timeToWaitForAbove;
  start = true;
  timer = Time::time + TimeToWait;
}

void LoadingScreen::Update() {
  if (start && Time::time >= timer) {
    if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
    if (GameManager* gm = GameManager::Instance())
      if (AudioManager* audio = gm->audioManager.get()) audio->InitAudioManager();
    // Cleared even when a manager was missing, so the hand-over runs at most once per Show.
    start = false;
    return;
  }
  // Nearest whole second, halves to the even neighbour; never below 0 once the wait is over.
  double left = std::nearbyint(timer - Time::time);
  if (left < 0) left = 0;
  if (Text* t = uiCounter.get()) t->text = std::to_string(static_cast<long long>(left));
}

static const bool kLoadingScreenRegistered =
    RegisterComponent<LoadingScreen>("LoadingScreen", [](FieldList<LoadingScreen>& f) {
      AddMenuPageFields(f);
      f.Add("uiCounter", &LoadingScreen::uiCounter);
      f.Add("timeToWaitFirstTimeForAbove", &LoadingScreen::timeToWaitFirstTimeForAbove);
      f.Add("timeToWaitForAbove", &LoadingScreen::timeToWaitForAbove);
    });

}  // namespace zorbly
