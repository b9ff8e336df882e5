/*
 * Runs the free gift from the closed box to the countdown for the next one, with the profile
 * holding the due time, the last wait and whether a gift was ever opened. A tap passes the due
 * check, starts the opening routine, and that routine ends in the payout, which checks again
 * before it adds coins and writes the next due time. The flags for opening, opened and counting
 * decide what the per-frame update may change. Show must run before each opening, since it resets
 * those flags and takes the snapshot that sets the gift's amount.
 */
#include "rewards/GiftPage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "menus/GameOverLabel.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/UIManager.h"
#include "menus/labels/OfferLabels.h"
#include "platform/anim/Animation.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Automation.h"
#include "platform/services/TrustedClock.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
constexpr const char* kIdleClip = "WinGiftIdle";
constexpr const char* kOpenClip = "OpenGiftAnimation";

UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
void SetShown(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
template <class C>
void SetShown(const Ref<C>& c, bool on) {
  if (c) c->gameObject->SetActive(on);
}
}  // namespace

// With times {5, 10, 30}, a last wait of 5 leads to 10, then 30, and 30 repeats. The place is
// found by value, so the waits must differ from one another for the list to advance.
GiftWait NextGiftWait(const std::vector<int>& times, int lastWait, bool firstGiftOpened, int totalLogin,
                      int totalLogins, int minutesAfterTotalLogins) {
  GiftWait w;
  auto at = std::find(times.begin(), times.end(), lastWait);
  w.index = at == times.end() ? 0 : static_cast<int>(at - times.begin());
  // Seasoned players wait the long time and their place in the list stays where it was.
  if (totalLogin >= totalLogins || times.empty()) {
    w.minutes = minutesAfterTotalLogins;
    return w;
  }
  // A last wait that is not in the list counts as place 0, so after the first gift the second
  // entry follows.
  if (!firstGiftOpened) w.index = 0;
  else if (w.index < static_cast<int>(times.size()) - 1) ++w.index;
  w.minutes = times[static_cast<size_t>(w.index)];
  w.store = w.minutes;
  return w;
}

double NextGiftSeconds(const UserData& user) { return user.OpenGiftTimer().ToUnixSeconds(); }

// The exact due second already counts as ready.
bool FreeGiftReady(const UserData& user) { return NextGiftSeconds(user) <= TrustedClock::Now(); }

TimeLeft GiftTimeLeft(const UserData& user) {
  const double left = NextGiftSeconds(user) - TrustedClock::Now();
  // Converted to whole ticks, the unit TimeLeft holds, so fractions of a second survive.
  return TimeLeft{static_cast<int64_t>(std::llround(left * static_cast<double>(DateTime::kTicksPerSecond)))};
}

void GiftPage::Awake() {
  AbstractMenuPage::Awake();
  // The callback captures nothing and looks the profile up at each dump, leaving its two entries
  // out when there is none.
  dumpProvider_ = Automation::AddDumpProvider([](Json& out) {
    if (UserData* u = Profile()) {
      out["nextGiftTime"] = NextGiftSeconds(*u);
      out["giftReady"] = FreeGiftReady(*u);
    }
  });
}

void GiftPage::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void GiftPage::Show() {
  AbstractMenuPage::Show();
  if (Animation* a = anim.get()) a->Play(kIdleClip);
  giftOpened = false;
  opening = false;
  SetShown(firstPage, true);
  SetShown(secondPage, false);
  SetShown(untilNext, false);
  SetShown(earnedLabel, false);
  SetShown(doubleGift, false);
  for (auto& p : giftParticle)
    if (ParticleSystem* ps = p.get()) ps->Stop(true);
  UpdateHeader();
  UserData* user = Profile();
  // Read once here and kept: the payout sets the profile's flag, but the amount, the wait and the
  // double offer must all see the value from before this gift.
  firstGiftOpened = user && user->firstGiftOpened;
  // Back on this page before the next gift is due (from the characters page, say): the closed
  // gift waits with its countdown instead of opening a second time.
  bool ready = user && FreeGiftReady(*user);
  SetShown(spinButton, ready);
  // Comes after the flags are reset, because switching the countdown on runs Update at once and
  // that reads them.
  ShowCountdown(!ready);
}

// The flag is set before Update is called, since Update does nothing without it. The immediate
// call fills in the text before the panel is seen with an old one.
void GiftPage::ShowCountdown(bool on) {
  counting_ = on;
  SetShown(nextGiftPanel, on);
  if (on) Update();
}

void GiftPage::Update() {
  if (!counting_) return;
  UserData* user = Profile();
  if (!user) return;
  remainingTime = GiftTimeLeft(*user);
  // Once past, the text keeps its last value rather than showing a negative time.
  if (CountdownShows(remainingTime)) {
    if (Text* t = untilNextTime.get())
      t->text = FormatCountdown(remainingTime.Hours(), remainingTime.Minutes(), remainingTime.Seconds());
  }
  // A closed gift whose time comes while the page is up can be opened now.
  if (!giftOpened && !opening && remainingTime.ticks <= 0) {
    // The button returns and the countdown ends together; clearing the counting flag also keeps
    // this branch from running again next frame.
    SetShown(spinButton, true);
    ShowCountdown(false);
  }
}

void GiftPage::UpdateHeader() {
  GameManager* gm = GameManager::Instance();
  if (Text* t = headerCoins.get()) t->text = std::to_string(gm ? gm->totalCoins : 0);
}

void GiftPage::OpenGiftButton() {
  UserData* user = Profile();
  // A second tap during the clip, a tap after the payout and a gift not yet due all end here.
  if (opening || giftOpened || !user || !FreeGiftReady(*user)) {
    Log::Info("GiftPage: the gift is not due yet");
    return;
  }
  PlayButtonSound();
  SetShown(spinButton, false);
  // Set before the routine starts, so Update cannot bring the button back while the clip plays.
  opening = true;
  StartRoutine(Opening());
}

Routine GiftPage::Opening() {
  // If the clip cannot be played, the wait is skipped and the gift still opens. The reference is
  // tested each frame because the animation may go away during the wait.
  if (Animation* a = anim.get(); a && a->Play(kOpenClip)) {
    while (anim && anim->IsPlaying(kOpenClip)) co_await EndOfFrame();
  }
  for (auto& p : giftParticle)
    if (ParticleSystem* ps = p.get()) ps->Play();
  co_await WaitSeconds(openAnimationDelay);
  OpenGift();
}

void GiftPage::OpenGift() {
  // Cleared before the early returns, so that none of them leaves the page marked as opening.
  opening = false;
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  if (!gm || !user) return;
  // Checked again: the clock cannot be wound, but a second page could have opened it meanwhile.
  if (!FreeGiftReady(*user)) return;

  GiftWait wait = NextGiftWait(timesForFreeGift, user->lastTimeFreeGift, firstGiftOpened, user->totalLogin,
                               totalLogins, minutesAfterTotalLogins);
  if (timesForFreeGift.empty()) Log::Error("GiftPage: no waiting times configured; waiting the long time");
  currentIndex = wait.index;

  SetShown(firstPage, false);
  SetShown(secondPage, true);

  const int amount = GiftAmount(firstGiftOpened, gm->FirstGiftCoins, gm->GiftCoins);
  // Taken before the coins are added: with 120 coins and a gift of 50, the count-up runs from 120
  // to 170.
  const int total = gm->totalCoins;
  if (ScoreAnimation* s = scoreAnim.get()) s->IncreaseScore(total, total + amount);
  gm->AddFreeStars(amount);
  // With a score animation the header is left to it; writing the new total here would spoil the
  // count-up.
  if (!scoreAnim) UpdateHeader();
  if (GOEarnedLabel* e = earnedLabel.get()) {
    e->Init(std::to_string(amount));
    e->gameObject->SetActive(true);
    e->Animate(true);
  }
  if (GameOverLabel* d = doubleGift.get()) {
    // The double pays what this gift paid: the later amount once a gift was opened before.
    if (auto* dg = dynamic_cast<GODoubleGiftLabel*>(d)) dg->firstGiftOpened = firstGiftOpened;
    d->gameObject->SetActive(true);
    d->Activate();
    d->Animate(false);
  }

  // In the long-wait case nothing is stored, so the last wait from the list stays in the profile.
  if (wait.store) user->SetLastTimeFreeGift(*wait.store);
  // Counted from the opening, not from when this gift came due: a wait of 10 minutes puts the next
  // one 600 seconds from now, however late the tap.
  user->SetOpenGiftTimer(DateTime::FromUnixSeconds(TrustedClock::Now() + wait.minutes * 60.0, DateTimeKind::Local));
  // The new due time and this flag both precede the countdown. Its immediate Update would
  // otherwise find the old gift due and offer the open button again.
  giftOpened = true;
  ShowCountdown(true);
  onOpenGift.Raise();
  user->SetFirstGiftOpened(true);
}

void GiftPage::OnBackButton() {
  PlayButtonSound();
  // Back where the gift was offered: the game-over page, or the main page.
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}

void GiftPage::OnStoreButton() {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::CharacterSelectPage);
}

// Only the configured fields are registered; the state fields are set by Show and the opening.
static const bool kGiftPageRegistered = RegisterComponent<GiftPage>("GiftPage", [](FieldList<GiftPage>& f) {
  AddMenuPageFields(f);
  f.Add("firstPage", &GiftPage::firstPage);
  f.Add("secondPage", &GiftPage::secondPage);
  f.Add("headerCoins", &GiftPage::headerCoins);
  f.Add("earnedLabel", &GiftPage::earnedLabel);
  f.Add("doubleGift", &GiftPage::doubleGift);
  f.Add("untilNext", &GiftPage::untilNext);
  f.Add("untilNextTime", &GiftPage::untilNextTime);
  f.Add("nextGiftPanel", &GiftPage::nextGiftPanel);
  f.Add("anim", &GiftPage::anim);
  f.Add("giftParticle", &GiftPage::giftParticle);
  f.Add("openAnimationDelay", &GiftPage::openAnimationDelay);
  f.Add("spinButton", &GiftPage::spinButton);
  f.Add("scoreAnim", &GiftPage::scoreAnim);
  f.Add("timesForFreeGift", &GiftPage::timesForFreeGift);
  f.Add("totalLogins", &GiftPage::totalLogins);
  f.Add("minutesAfterTotalLogins", &GiftPage::minutesAfterTotalLogins);
  f.Method("OpenGiftButton", &GiftPage::OpenGiftButton);
  f.Method("OnBackButton", &GiftPage::OnBackButton);
  f.Method("OnStoreButton", &GiftPage::OnStoreButton);
});

}  // namespace zorbly
