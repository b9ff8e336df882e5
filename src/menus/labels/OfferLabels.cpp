/*
 * Decides when the offer labels may appear and what pressing them does. A page calls Init, asks
 * IsAvailable, and runs Activate and Animate on the label it shows; the button then ends in
 * OnButton. Availability rests on counters in GameManager, on the saved profile and on counts the
 * labels keep from player-death events. Offers paid for with a video give their reward in
 * OnVideoClosed, not at the press. Labels that exist for both lost and won runs share one
 * implementation and differ in the counter that Plays returns. The registrations at the end bind
 * the classes and their fields to scene data by name.
 */
#include "menus/labels/OfferLabels.h"

#include <cmath>
#include <cstdio>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "menus/GameOverPage.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceClock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "rewards/GiftPage.h"
#include "rewards/WinAPrizePage.h"
#include "services/AdsManager.h"
#include "services/NetworkAvailable.h"

namespace zorbly {

// True on each multiple of n: with n = 3 a counter of 6 passes and 7 does not. A counter of 0
// passes as well. An n below 1 switches the offer off and also keeps the modulo from dividing by
// zero.
bool EveryNth(int counter, int n) { return n >= 1 && counter % n == 0; }

namespace {
// Null while there is no game manager or no profile; the availability checks below treat that as
// not available.
UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
AdsManager* Ads() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->adsManager.get() : nullptr;
}
void ChangePage(MenuPages page) {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(page);
}
void SetInteractable(const Ref<Button>& b, bool on) {
  if (Button* button = b.get()) button->interactable = on;
}
// A number in [min, max) from a generator of the label's own, seeded from the device clock, so
// that the global generator's draws (the course's layers) stay what a seed makes them.
int DrawBetween(int minInclusive, int maxExclusive) {
  // An empty or reversed range yields the lower bound instead of passing zero or a wrapped
  // negative number to Below as its limit.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Seeded once, at the first draw that gets this far; later draws by whichever label continue the
  // same sequence.
  static Pcg32 rng(static_cast<uint64_t>(DeviceClock::Now() * 1000.0));
  return minInclusive + static_cast<int>(rng.Below(static_cast<uint32_t>(maxExclusive - minInclusive)));
}
// Shows a rewarded video when one is ready; `closed` hears whether it was watched to the end.
void ShowVideo(AdsManager::OnVideoClosed closed) {
  // With no ads manager or no video ready, the callback is dropped without being called, so
  // nothing that must happen in every case may be placed in it.
  if (AdsManager* ads = Ads(); ads && ads->IsRewardVideoAvailable()) ads->ShowRewardBasedVideo(std::move(closed));
}
}  // namespace

// ---- free gift ----

void GOFreeGiftLabel::Init() {
  // Init can be called again, as WinPage does for its labels on every pause. The flag keeps the
  // handlers from being added twice, which would take two off the page's label count for one
  // opened gift.
  if (init) return;
  init = true;
  if (GiftPage* g = giftPage.get()) {
    g->onOpenGift.Add(this, &GOFreeGiftLabel::OnGiftOpened);
    g->onDoubleGift.Add(this, &GOFreeGiftLabel::OnGiftDoubled);
  }
}

bool GOFreeGiftLabel::IsAvailable() {
  UserData* user = Profile();
  return user && FreeGiftReady(*user);
}

void GOFreeGiftLabel::OnButton() {
  PlayButtonSound();
  GameOverLabel::OnButton();
  ChangePage(MenuPages::GiftPage);
}

void GOFreeGiftLabel::OnGiftOpened() {
  // The label goes and the page's count drops before DisplayRemaining, so the page works with one
  // label fewer when it fills up. Doubling the gift, below, asks for the same refill but leaves
  // the count alone, since opening the gift has already lowered it.
  gameObject->SetActive(false);
  if (zorbly::GameOverPage* page = gameOverPage.get()) {
    --page->currentLabelNumber;
    page->DisplayRemaining(false);
  }
}

void GOFreeGiftLabel::OnGiftDoubled() {
  if (zorbly::GameOverPage* page = gameOverPage.get()) page->DisplayRemaining(false);
}

// ---- gift timer ----

bool GOGiftTimerLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  // FreeGiftReady is tested the opposite way in GOFreeGiftLabel, so for the same profile state the
  // countdown and the gift itself are not both on offer.
  return gm && user && EveryNth(gm->PlaysLost, deathsToDisplay) && !FreeGiftReady(*user);
}

void GOGiftTimerLabel::Update() {
  UserData* user = Profile();
  if (!user) return;
  TimeLeft left = GiftTimeLeft(*user);
  // Zero ticks still counts as waiting and shows the countdown; only a negative remainder triggers
  // the swap below.
  if (left.ticks >= 0) {
    if (Text* t = counterText.get()) t->text = FormatCountdown(left.Hours(), left.Minutes(), left.Seconds());
    return;
  }
  // The gift has come while the page shows: the free-gift offer takes this label's place.
  if (GOFreeGiftLabel* gift = freeGift.get()) {
    gift->gameObject->SetActive(true);
    gift->Activate();
    gift->Animate(true);
    // The page did not pick this label itself, so its object is added to the page's list of active
    // ones here. The type needs its namespace because this class has a member that is also called
    // GameOverPage.
    if (zorbly::GameOverPage* page = GameOverPage.get()) page->activeLabels.emplace_back(gift->gameObject);
  }
  gameObject->SetActive(false);
}

// ---- free coins ----

void GOFreeStarsLabel::Init() {
  if (init) return;
  init = true;
  gamesCounter1 = viewTimesCounter = gamesCounter2 = 0;
  firstSession = true;
  // The draw excludes its upper bound, so the + 1 lets Max itself come up. With Min 3 and Max 4
  // this gives 3 or 4, while the draw in Reset gives only 3.
  gamesToPassFirstSession = DrawBetween(GamesFromFirstSessionMin, GamesFromFirstSessionMax + 1);
  EventManager::Instance().onPlayerDeath.Add(this, &GOFreeStarsLabel::OnPlayerDeath);
}

void GOFreeStarsLabel::OnPlayerDeath() {
  // In the first session each death counts, whatever the score. The score counters below start
  // moving only once that phase has ended.
  if (firstSession) {
    ++currentSessionCount;
    return;
  }
  GameManager* gm = GameManager::Instance();
  int score = gm ? gm->ActualScore() : 0;
  // A run feeds one counter at most, the higher tier being tested first. With MinScore1 = 10 and
  // MinScore2 = 50, a score of 60 counts only for the second, 20 only for the first, and 5 for
  // neither.
  if (score >= MinScore2)
    ++gamesCounter2;
  else if (score >= MinScore1)
    ++gamesCounter1;
}

// Any one of three conditions is enough: the drawn number of first-session deaths, enough runs in
// the lower score tier, or enough in the higher one. The two tiers are not added together.
bool GOFreeStarsLabel::IsAvailable() {
  return (firstSession && currentSessionCount >= gamesToPassFirstSession) || gamesCounter1 >= GamesToDisplay1 ||
         gamesCounter2 >= GamesToDisplay2;
}

void GOFreeStarsLabel::ClearCounters() { gamesCounter1 = viewTimesCounter = gamesCounter2 = currentSessionCount = 0; }

// Each showing uses up one view. With ViewTimesToReset = 2 the second showing clears the counters
// and ends the first-session phase; the label stays up this time, but must then be earned again
// through scores. The button is enabled anew because OnButton locks it.
void GOFreeStarsLabel::Activate() {
  ++viewTimesCounter;
  SetInteractable(btnRef, true);
  if (viewTimesCounter >= ViewTimesToReset) {
    ClearCounters();
    firstSession = false;
  }
}

void GOFreeStarsLabel::OnButton() {
  PlayButtonSound();
  // The video closes some time after this method has returned, so the callback holds a Ref and
  // looks the label up again, doing nothing if it is no longer there.
  Ref<GOFreeStarsLabel> self(this);
  ShowVideo([self](bool rewarded) {
    if (GOFreeStarsLabel* l = self.get()) l->OnVideoClosed(rewarded);
  });
  LockButton(btnRef);
}

void GOFreeStarsLabel::OnVideoClosed(bool rewarded) {
  // A video that was not watched to the end leaves the counters as they are, so the offer is still
  // due at the next check.
  if (!rewarded) return;
  ClearCounters();
  firstSession = false;
  zorbly::GameOverPage* page = gameOverPage.get();
  if (page) page->DisplayEarned(WinStars);
  if (GameManager* gm = GameManager::Instance()) gm->AddFreeStars(WinStars);
  if (page) {
    // As with an opened gift, the count has to drop before the page is asked to fill the remaining
    // places.
    --page->currentLabelNumber;
    page->DisplayRemaining(true);
  }
  GameOverLabel::OnButton();
}

// Begins a new first-session phase: the deaths and score counts go back to zero and a fresh
// threshold is drawn.
void GOFreeStarsLabel::Reset() {
  ClearCounters();
  firstSession = true;
  // After a return from the background the first threshold is the lower end only.
  gamesToPassFirstSession = DrawBetween(GamesFromFirstSessionMin, GamesFromFirstSessionMax);
}

// ---- skip level ----

void GOSkipLevelLabel::Init() {
  if (init) return;
  init = true;
  numberOfPlays = 0;
  EventManager::Instance().onPlayerDeath.Add(this, &GOSkipLevelLabel::OnPlayerDeath);
}

// Counts deaths in a row on one level. Deaths on levels 7, 7 and 8 give 1, 2 and 1, since a change
// of level starts again at 1 with the death just suffered. An endless run neither adds to the
// count nor breaks it.
void GOSkipLevelLabel::OnPlayerDeath() {
  GameManager* gm = GameManager::Instance();
  const LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  if (!level || level->isendless) return;
  if (level->level == currentLevel) {
    ++numberOfPlays;
  } else {
    numberOfPlays = 1;
    currentLevel = level->level;
  }
}

bool GOSkipLevelLabel::IsAvailable() { return numberOfPlays >= gamesToDisplay; }

void GOSkipLevelLabel::Activate() { SetInteractable(btnRef, true); }

void GOSkipLevelLabel::OnButton() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  // The level is taken at the press and travels with the callback, so the unlock goes to the level
  // the player asked to skip even if currentLevel has changed by the time the video closes.
  LevelInfoPtr level = gm ? gm->currentLevel : nullptr;
  Ref<GOSkipLevelLabel> self(this);
  ShowVideo([self, level](bool rewarded) {
    if (GOSkipLevelLabel* l = self.get()) l->OnVideoClosed(rewarded, level);
  });
  // The count restarts with the press, whatever the video's outcome, so a further offer needs
  // gamesToDisplay new deaths.
  numberOfPlays = 0;
  LockButton(btnRef);
}

// The base class's button step runs with or without the reward, unlike in the free-coins and
// double-gift labels, which return early when the video was not finished.
void GOSkipLevelLabel::OnVideoClosed(bool rewarded, const LevelInfoPtr& level) {
  if (rewarded && level) level->OnUnlock();
  GameOverLabel::OnButton();
}

void GOSkipLevelLabel::Reset() { numberOfPlays = 0; }

// ---- double gift ----

void GODoubleGiftLabel::Activate() { SetInteractable(btnRef, true); }

void GODoubleGiftLabel::OnButton() {
  Ref<GODoubleGiftLabel> self(this);
  ShowVideo([self](bool rewarded) {
    if (GODoubleGiftLabel* l = self.get()) l->OnVideoClosed(rewarded);
  });
  LockButton(btnRef);
}

// Registered as a method that scene data can call by name. OnButton runs only from the ping's
// first callback; the second is left empty, so that outcome changes nothing on screen.
void GODoubleGiftLabel::CheckInternetAndShowAd() {
  GameManager* gm = GameManager::Instance();
  NetworkAvailable* net = gm ? gm->network.get() : nullptr;
  if (!net) return;
  Ref<GODoubleGiftLabel> self(this);
  net->PingService(
      [self] {
        if (GODoubleGiftLabel* l = self.get()) l->OnButton();
      },
      {});
}

void GODoubleGiftLabel::OnVideoClosed(bool rewarded) {
  if (!rewarded) return;
  GameOverLabel::OnButton();
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // The bonus equals one gift, and which of the two gift sizes applies depends on firstGiftOpened.
  const int amount = firstGiftOpened ? gm->GiftCoins : gm->FirstGiftCoins;
  GiftPage* page = giftPage.get();
  if (page)
    if (ScoreAnimation* s = page->scoreAnim.get()) s->IncreaseScore(gm->totalCoins, gm->totalCoins + amount);
  gm->AddFreeStars(amount);
  // Uses the total after the bonus: at a price of 200 and a new total of 150, the label is told
  // that 50 are missing. With the price reached, missing is zero or less and the label is not
  // brought up.
  const int missing = gm->CoinsToBuyCharacter - gm->totalCoins;
  if (GOUntilNextLabel* next = untilNext.get(); next && missing > 0) {
    next->gameObject->SetActive(true);
    next->Init(missing);
    next->Animate(true);
  }
  if (Text* t = earnedLabel.get()) t->text = "2x" + std::to_string(amount);
  // Raised last, so listeners such as GOFreeGiftLabel::OnGiftDoubled refresh their page once the
  // bonus has been credited.
  if (page) page->onDoubleGift.Raise();
}

// ---- win a prize ----

bool GOWinAPrizeLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->totalCoins < gm->CoinsToBuyCharacter) return false;
  PlayerManager* pm = gm->playerManager.get();
  return pm && !pm->GetLockedCharacters().empty();
}

void GOWinAPrizeLabel::Init() {
  if (init) return;
  init = true;
  if (WinAPrizePage* page = winAPrizePage.get()) page->onWinAPrize.Add(this, &GOWinAPrizeLabel::OnPrize);
}

void GOWinAPrizeLabel::OnPrize() {
  GameManager* gm = GameManager::Instance();
  // After a prize the label stays if another one is affordable: at a price of 100, 150 coins left
  // keep it and 90 hide it.
  if (gm && gm->totalCoins < gm->CoinsToBuyCharacter) gameObject->SetActive(false);
}

void GOWinAPrizeLabel::OnButton() {
  PlayButtonSound();
  GameOverLabel::OnButton();
  ChangePage(MenuPages::WinAPrizePage);
}

// ---- try the modes ----

int GOTryModesLabel::Plays(const GameManager& gm) const { return gm.PlaysLost; }
// The inherited check calls Plays for its pacing, so overriding it is what makes this label follow
// won runs instead of lost ones. The level, rating and invitation labels below work the same way.
int GOTryModesWinLabel::Plays(const GameManager& gm) const { return gm.PlaysWon; }

void GOTryModesLabel::Init() {
  if (init) return;
  init = true;
  Reset();
}

// Takes the tap count from the profile again. Without a profile it counts as zero, though
// IsAvailable still refuses the label in that case.
void GOTryModesLabel::Reset() {
  UserData* user = Profile();
  nrOfTaps = user ? user->gameModeTaps : 0;
  shouldDisplay = nrOfTaps < TapsToHide;
}

bool GOTryModesLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  if (!gm || !user) return false;
  const LevelInfo* level = gm->currentLevel.get();
  // The offer is pointless right after a mode run, so those are excluded; having no current level
  // counts as not being in a mode.
  return shouldDisplay && EveryNth(Plays(*gm), NumberOfPlayerToDisplay) && !(level && level->isMode) &&
         user->displayModeLabel;
}

bool GOTryModesWinLabel::IsAvailable() {
  // The answer is fixed before the logging starts, so the log lines have no influence on it. They
  // print the inputs of the check, with the number of wins in place of the every-nth result.
  bool available = GOTryModesLabel::IsAvailable();
  GameManager* gm = GameManager::Instance();
  const LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  UserData* user = Profile();
  Log::Info("TryModes shouldDisplay: " + std::string(shouldDisplay ? "True" : "False"));
  Log::Info("TryModes number of levels win: " + std::to_string(gm ? gm->PlaysWon : 0));
  Log::Info("TryModes is not mode: " + std::string(level && level->isMode ? "False" : "True"));
  Log::Info("TryModes DisplayModeLabel: " + std::string(user && user->displayModeLabel ? "True" : "False"));
  return available;
}

void GOTryModesLabel::OnButton() {
  PlayButtonSound();
  GameOverLabel::OnButton();
  // The tap is stored in the profile and also counted in the label's own copy, so the limit takes
  // effect at once without waiting for Reset. With TapsToHide = 3, the third tap is the last one
  // offered.
  if (UserData* user = Profile()) user->SetGameModeTaps(user->gameModeTaps + 1);
  if (++nrOfTaps >= TapsToHide) shouldDisplay = false;
  ChangePage(MenuPages::GamemodsPage);
}

// ---- try the levels ----

int GOTryLevelsLabel::Plays(const GameManager& gm) const { return gm.PlaysLost; }
int GOTryLevelsWinLabel::Plays(const GameManager& gm) const { return gm.PlaysWon; }

bool GOTryLevelsLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  if (!gm || !user) return false;
  const LevelInfo* level = gm->currentLevel.get();
  const bool mainOrMode =
      level && (level->isMode || (gm->MainEndlessLevel && level->level == gm->MainEndlessLevel->level));
  return EveryNth(Plays(*gm), NumberOfPlaysToDisplay) &&
         static_cast<int>(user->levelFinished.size()) < completeLevelsToHide && mainOrMode;
}

void GOTryLevelsLabel::OnButton() {
  PlayButtonSound();
  GameOverLabel::OnButton();
  ChangePage(MenuPages::LevelSelectorPage);
}

// ---- rate us ----

int GORateUsLabel::Plays(const GameManager& gm) const { return gm.PlaysLost; }
int GoRatesUsWinLabel::Plays(const GameManager& gm) const { return gm.PlaysWon; }

void GORateUsLabel::Init() {
  if (init) return;
  init = true;
  clicked = false;
}

// Forgets a press from an earlier showing, so that a later trip to the background is not taken for
// a visit to the rating page.
void GORateUsLabel::Activate() { clicked = false; }

bool GORateUsLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  return gm && user && EveryNth(Plays(*gm), NumberOfPlayerToDisplay) && !user->rated;
}

// Only notes the press and asks for the popup. The rating is recorded, and the base class's button
// step run, when the player returns from the background.
void GORateUsLabel::OnButton() {
  PlayButtonSound();
  clicked = true;
  if (UIManager* ui = UIManager::Instance()) ui->OpenRatePopup();
}

void GORateUsLabel::OnApplicationPause(bool paused) {
  if (paused) {
    // Leaving stamps the clock and returning measures against it, so the two calls work as a pair.
    currentTime = DeviceClock::Now();
    return;
  }
  // Only the seconds part of the time away counts: a whole minute and two seconds is 2.
  const int away = static_cast<int>(std::fmod(std::floor(DeviceClock::Now() - currentTime), 60.0));
  if (away >= secondsToWaitInBackground && clicked) {
    // Cleared first, so one press can lead to one recorded rating at most. SetRated then matters
    // beyond this showing: IsAvailable refuses the label for a profile marked as rated.
    clicked = false;
    if (UserData* user = Profile()) user->SetRated(true);
    GameOverLabel::OnButton();
  }
}

// ---- invite friends ----

int GOInviteFrindsLabel::Plays(const GameManager& gm) const { return gm.PlaysLost; }
int GOInviteFriendsWinLabel::Plays(const GameManager& gm) const { return gm.PlaysWon; }

bool GOInviteFrindsLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  // Both upper limits are exclusive, and reaching either one is enough to stop the invitation: a
  // high best score ends it even for a player with few logins.
  return gm && user && EveryNth(Plays(*gm), NumberOfPlayerToDisplay) && gm->bestScore < DontShowAfterBestScoreOver &&
         user->totalLogin < DontShowAfterTotalSessionsOver;
}

void GOInviteFrindsLabel::OnButton() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->OpenInvitePopup();
}

// ---- another game ----

bool GoTryNewGameWinLabel::IsAvailable() {
  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  // Logins must lie in a half-open window: with totalLogins = 5 and an upper limit of 20, the
  // offer can appear from login 5 to login 19. The games played, the pace of wins and the best
  // score must fit as well.
  return gm && user && user->totalLogin >= totalLogins && user->totalGamesPlayed >= totalGames &&
         EveryNth(gm->PlaysWon, gamesToDisplay) && gm->bestScore < DontShowAfterBestScoreOver &&
         user->totalLogin < DontShowAfterTotalSessionsOver;
}

void GoTryNewGameWinLabel::OnButton() {
  PlayButtonSound();
  GameOverLabel::OnButton();
  Device::OpenURL(googleLink);
}

// ---- scene data ----

namespace {
// T is the concrete label, while the member pointers name the base class that owns the fields. A
// pointer to a base member converts to one of the derived class, so a single list serves both the
// lost-run and the won-run label. The three templates below rely on the same conversion.
template <class T>
void AddTryModes(FieldList<T>& f) {
  AddGameOverLabelFields(f);
  f.Add("NumberOfPlayerToDisplay", &GOTryModesLabel::NumberOfPlayerToDisplay);
  f.Add("TapsToHide", &GOTryModesLabel::TapsToHide);
}
template <class T>
void AddTryLevels(FieldList<T>& f) {
  AddGameOverLabelFields(f);
  f.Add("NumberOfPlaysToDisplay", &GOTryLevelsLabel::NumberOfPlaysToDisplay);
  f.Add("completeLevelsToHide", &GOTryLevelsLabel::completeLevelsToHide);
}
template <class T>
void AddRateUs(FieldList<T>& f) {
  AddGameOverLabelFields(f);
  f.Add("NumberOfPlayerToDisplay", &GORateUsLabel::NumberOfPlayerToDisplay);
  f.Add("secondsToWaitInBackground", &GORateUsLabel::secondsToWaitInBackground);
  f.Add("androidPage", &GORateUsLabel::androidPage);
  f.Add("iosPage", &GORateUsLabel::iosPage);
}
template <class T>
void AddInvite(FieldList<T>& f) {
  AddGameOverLabelFields(f);
  f.Add("NumberOfPlayerToDisplay", &GOInviteFrindsLabel::NumberOfPlayerToDisplay);
  f.Add("DontShowAfterBestScoreOver", &GOInviteFrindsLabel::DontShowAfterBestScoreOver);
  f.Add("DontShowAfterTotalSessionsOver", &GOInviteFrindsLabel::DontShowAfterTotalSessionsOver);
}
}  // namespace

// The lambda is called on the spot, so the registrations run during static initialisation; the
// constant exists only to give that call a place. The quoted names are the keys for scene data, so
// renaming one means changing the data too.
static const bool kOfferLabelsRegistered = [] {
  RegisterComponent<GOFreeGiftLabel>("GOFreeGiftLabel", [](FieldList<GOFreeGiftLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("gameOverPage", &GOFreeGiftLabel::gameOverPage);
    f.Add("giftPage", &GOFreeGiftLabel::giftPage);
  });
  RegisterComponent<GOGiftTimerLabel>("GOGiftTimerLabel", [](FieldList<GOGiftTimerLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("counterText", &GOGiftTimerLabel::counterText);
    f.Add("freeGift", &GOGiftTimerLabel::freeGift);
    // This key begins with a capital letter, unlike the gameOverPage key of the neighbouring
    // labels; it follows the member's own spelling.
    f.Add("GameOverPage", &GOGiftTimerLabel::GameOverPage);
    f.Add("deathsToDisplay", &GOGiftTimerLabel::deathsToDisplay);
  });
  RegisterComponent<GOFreeStarsLabel>("GOFreeStarsLabel", [](FieldList<GOFreeStarsLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("gameOverPage", &GOFreeStarsLabel::gameOverPage);
    f.Add("btnRef", &GOFreeStarsLabel::btnRef);
    f.Add("GamesFromFirstSessionMin", &GOFreeStarsLabel::GamesFromFirstSessionMin);
    f.Add("GamesFromFirstSessionMax", &GOFreeStarsLabel::GamesFromFirstSessionMax);
    f.Add("ViewTimesToReset", &GOFreeStarsLabel::ViewTimesToReset);
    f.Add("GamesToDisplay1", &GOFreeStarsLabel::GamesToDisplay1);
    f.Add("MinScore1", &GOFreeStarsLabel::MinScore1);
    f.Add("GamesToDisplay2", &GOFreeStarsLabel::GamesToDisplay2);
    f.Add("MinScore2", &GOFreeStarsLabel::MinScore2);
    f.Add("WinStars", &GOFreeStarsLabel::WinStars);
  });
  RegisterComponent<GOSkipLevelLabel>("GOSkipLevelLabel", [](FieldList<GOSkipLevelLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("gamesToDisplay", &GOSkipLevelLabel::gamesToDisplay);
    f.Add("btnRef", &GOSkipLevelLabel::btnRef);
  });
  RegisterComponent<GODoubleGiftLabel>("GODoubleGiftLabel", [](FieldList<GODoubleGiftLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("giftPage", &GODoubleGiftLabel::giftPage);
    f.Add("untilNext", &GODoubleGiftLabel::untilNext);
    f.Add("earnedLabel", &GODoubleGiftLabel::earnedLabel);
    f.Add("btnRef", &GODoubleGiftLabel::btnRef);
    f.Method("CheckInternetAndShowAd", &GODoubleGiftLabel::CheckInternetAndShowAd);
  });
  RegisterComponent<GOWinAPrizeLabel>("GOWinAPrizeLabel", [](FieldList<GOWinAPrizeLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("winAPrizePage", &GOWinAPrizeLabel::winAPrizePage);
  });
  RegisterComponent<GOTryModesLabel>("GOTryModesLabel", [](FieldList<GOTryModesLabel>& f) { AddTryModes(f); });
  RegisterComponent<GOTryModesWinLabel>("GOTryModesWinLabel", [](FieldList<GOTryModesWinLabel>& f) { AddTryModes(f); });
  RegisterComponent<GOTryLevelsLabel>("GOTryLevelsLabel", [](FieldList<GOTryLevelsLabel>& f) { AddTryLevels(f); });
  RegisterComponent<GOTryLevelsWinLabel>("GOTryLevelsWinLabel",
                                         [](FieldList<GOTryLevelsWinLabel>& f) { AddTryLevels(f); });
  RegisterComponent<GORateUsLabel>("GORateUsLabel", [](FieldList<GORateUsLabel>& f) { AddRateUs(f); });
  RegisterComponent<GoRatesUsWinLabel>("GoRatesUsWinLabel", [](FieldList<GoRatesUsWinLabel>& f) { AddRateUs(f); });
  RegisterComponent<GOInviteFrindsLabel>("GOInviteFrindsLabel", [](FieldList<GOInviteFrindsLabel>& f) { AddInvite(f); });
  RegisterComponent<GOInviteFriendsWinLabel>("GOInviteFriendsWinLabel",
                                             [](FieldList<GOInviteFriendsWinLabel>& f) { AddInvite(f); });
  RegisterComponent<GoTryNewGameWinLabel>("GoTryNewGameWinLabel", [](FieldList<GoTryNewGameWinLabel>& f) {
    AddGameOverLabelFields(f);
    f.Add("totalLogins", &GoTryNewGameWinLabel::totalLogins);
    f.Add("totalGames", &GoTryNewGameWinLabel::totalGames);
    f.Add("gamesToDisplay", &GoTryNewGameWinLabel::gamesToDisplay);
    f.Add("DontShowAfterBestScoreOver", &GoTryNewGameWinLabel::DontShowAfterBestScoreOver);
    f.Add("DontShowAfterTotalSessionsOver", &GoTryNewGameWinLabel::DontShowAfterTotalSessionsOver);
    f.Add("googleLink", &GoTryNewGameWinLabel::googleLink);
    f.Add("iosLink", &GoTryNewGameWinLabel::iosLink);
  });
  return true;
}();

}  // namespace zorbly
