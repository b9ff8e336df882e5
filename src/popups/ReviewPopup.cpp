/*
 * Pays a reward for a trip to the market page, judging the trip by the application's pause and
 * resume. OpenPopup arms the payment, GoToReview notes the press and opens the page, the pause
 * stamps the time, and the resume calls Pay if the time away and both flags allow it. Awake may
 * replace the page links from the config beforehand.
 */
#include "popups/ReviewPopup.h"

#include <cmath>
#include <cstdint>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/WinPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceClock.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"

namespace zorbly {

void ReviewPopup::Awake() {
  if (linksConfig.empty()) return;
  std::string why;
  auto j = LoadJsonObject(linksConfig, &why);
  if (!j) {
    Log::Error("ReviewPopup: links config \"" + linksConfig + "\" " + why + "; keeping the built-in market pages");
    return;
  }
  const Json* review = Member(*j, "review");
  if (!review) return;
  if (!review->is_object()) {
    Log::Error("ReviewPopup: \"review\" in \"" + linksConfig + "\" is not an object; keeping the built-in market pages");
    return;
  }
  // Each key is paired with the field it fills, so both pages pass the same checks. An absent key
  // keeps the built-in link silently; an empty or non-text value keeps it with an error.
  for (auto [key, field] : {std::pair{"androidPage", &androidPage}, std::pair{"iosPage", &iosPage}}) {
    const Json* v = Member(*review, key);
    if (!v) continue;
    if (v->is_string() && !v->get_ref<const std::string&>().empty()) *field = v->get<std::string>();
    else Log::Error(std::string("ReviewPopup: \"review.") + key + "\" in \"" + linksConfig + "\" is not a text; keeping the built-in one");
  }
}

void ReviewPopup::Start() {
  if (Text* t = uiAmount.get()) t->text = std::to_string(freeStars);
}

void ReviewPopup::OpenPopup() {
  enterPopup = true;
  // Forgets a press from an earlier opening, so the rate button must be pressed again before a
  // return can pay.
  clicked = false;
  Open();
}

void ReviewPopup::GoToReview() {
  PlayButtonSound();
  clicked = true;
  Device::OpenURL(androidPage);  // refused and logged unless its scheme is allowed
}

void ReviewPopup::ClosePopup() {
  PlayButtonSound();
  Close();
}

bool ReviewPopup::CountsAsReviewed(double awaySeconds, int wait) {
  // Whole seconds of the span, truncated toward zero, then its seconds part: 62 s reads 2.
  const int64_t ticks = std::llround(awaySeconds * 1e7);
  // With a wait of 4, 4.9 s away reads 4 and counts, while 62 s reads 2 and doesn't. A negative
  // span, as after the clock was set back, can't reach a positive wait.
  const int64_t seconds = (ticks / 10'000'000) % 60;
  return seconds >= wait;
}

void ReviewPopup::OnApplicationPause(bool paused) {
  if (paused) {
    currentTime = DeviceClock::Now();
    return;
  }
  if (!CountsAsReviewed(DeviceClock::Now() - currentTime, secondsToWait) || !enterPopup || !clicked) return;
  Pay();
}

void ReviewPopup::Pay() {
  // Cleared first, so a later resume in the same opening can't pay again.
  enterPopup = false;
  GameManager* gm = GameManager::Instance();
  // Read before the stars are added, because the animation counts up from the old total: with 150
  // coins and a reward of 200 it runs from 150 to 350.
  const int total = gm ? gm->totalCoins : 0;
  if (WinPage* w = winPage.get())
    if (ScoreAnimation* s = w->scoreAnim.get()) s->IncreaseScore(total, total + freeStars);
  if (gm) {
    gm->AddFreeStars(freeStars);
    if (gm->userData) gm->userData->SetReviewed(true);
  }
  ClosePopup();
  clicked = false;
}

static const bool kReviewPopupRegistered = RegisterComponent<ReviewPopup>("ReviewPopup", [](FieldList<ReviewPopup>& f) {
  AddMenuPopupFields(f);
  f.Add("secondsToWait", &ReviewPopup::secondsToWait);
  f.Add("freeStars", &ReviewPopup::freeStars);
  f.Add("iosPage", &ReviewPopup::iosPage);
  f.Add("androidPage", &ReviewPopup::androidPage);
  f.Add("linksConfig", &ReviewPopup::linksConfig);
  f.Add("winPage", &ReviewPopup::winPage);
  f.Add("uiAmount", &ReviewPopup::uiAmount);
  f.Method("GoToReview", &ReviewPopup::GoToReview);
  f.Method("ClosePopup", &ReviewPopup::ClosePopup);
});

}  // namespace zorbly
