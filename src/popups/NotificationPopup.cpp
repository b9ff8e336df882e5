/*
 * Runs the gift countdown and records the player's answer about notifications. While the content
 * is active, Update recomputes the time left from the profile in each frame and rewrites the label
 * when the span may be shown. "No" stores its answer and closes at once. "Yes" stores its answer,
 * registers the notification and leaves the closing to Update, which does it once the timer has
 * run out.
 */
#include "popups/NotificationPopup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"
#include "rewards/GiftPage.h"

namespace zorbly {

namespace {
constexpr int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
}

// Integer division truncates toward zero, so every component carries the span's sign.
int TimeLeft::Hours() const { return static_cast<int>(ticks / (3600 * kTicksPerSecond) % 24); }
// For 3725 s the division gives 62 whole minutes and the remainder 2; Hours gives 1 and Seconds 5.
// For -90 s the parts are -1 minute and -30 seconds.
int TimeLeft::Minutes() const { return static_cast<int>(ticks / (60 * kTicksPerSecond) % 60); }
int TimeLeft::Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }

std::string FormatCountdown(int hours, int minutes, int seconds) {
  auto d2 = [](int v) {
    char buf[16];
    // The sign is written apart because %02d counts a minus sign in its width: -5 would come out
    // as "-5" instead of "-05".
    std::snprintf(buf, sizeof buf, "%s%02d", v < 0 ? "-" : "", std::abs(v));
    return std::string(buf);
  };
  return d2(hours) + ":" + d2(minutes) + ":" + d2(seconds);
}

void NotificationPopup::SetInteractable(bool on) {
  if (yesBtn) yesBtn->interactable = on;
  if (noBtn) noBtn->interactable = on;
}

// Half a second past still has a seconds part of 0 and shows as "00:00:00". At exactly -60 s that
// part is 0 again, and only the test on ticks rejects it.
bool CountdownShows(const TimeLeft& t) { return t.Seconds() >= 0 && t.ticks > -kTicksPerSecond; }

void NotificationPopup::Enter() {
  Open();
  SetInteractable(true);
}

void NotificationPopup::Update() {
  // This return also skips the delayed close below, so that too needs an active container.
  if (!container || !container->activeInHierarchy()) return;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->userData) {
    remainingTime = GiftTimeLeft(*gm->userData);  // on the tamper-resistant clock
    if (CountdownShows(remainingTime) && uiTimeLeft)
      uiTimeLeft->text = FormatCountdown(remainingTime.Hours(), remainingTime.Minutes(), remainingTime.Seconds());
  }
  if (clicked && Time::time >= timer) {
    clicked = false;
    Close();
  }
}

void NotificationPopup::OnNoButton() {
  PlayButtonSound();
  if (GameManager* gm = GameManager::Instance(); gm && gm->userData) gm->userData->SetNotificationPopupStatus(1);
  Close();
}

void NotificationPopup::OnYesButton() {
  PlayButtonSound();
  clicked = true;
  // With both buttons off, a second press can't push the closing time back or change the answer;
  // Enter turns them on again.
  SetInteractable(false);
  // An absolute time, not a duration: pressed at 10 s with a wait of 2.5, the popup closes in the
  // first frame at or after 12.5 s.
  timer = static_cast<float>(Time::time) + timeToWait;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->userData) gm->userData->SetNotificationPopupStatus(2);
  if (gm) gm->RegisterGiftNotification();
}

static const bool kNotificationPopupRegistered =
    RegisterComponent<NotificationPopup>("NotificationPopup", [](FieldList<NotificationPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("uiTimeLeft", &NotificationPopup::uiTimeLeft);
      f.Add("container", &NotificationPopup::container);
      f.Add("yesBtn", &NotificationPopup::yesBtn);
      f.Add("noBtn", &NotificationPopup::noBtn);
      f.Add("timeToWait", &NotificationPopup::timeToWait);
      f.Method("OnYesButton", &NotificationPopup::OnYesButton);
      f.Method("OnNoButton", &NotificationPopup::OnNoButton);
    });

}  // namespace zorbly
