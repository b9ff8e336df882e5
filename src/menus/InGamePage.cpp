/*
 * Keeps the display during a run up to date by listening to the event bus. Show resets the display
 * and subscribes to the coin event and to the events of the current mode; Unsubscribe takes back
 * exactly that set, using the mode remembered in shownMode_. Coins drive the score, the new-best
 * label and the perfect-shot display, while Update hides timed notices once they are due. Pausing
 * works through Time::timeScale, which also holds those timers.
 */
#include "menus/InGamePage.h"

#include <string>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Saturating.h"
#include "core/PlayerLink.h"
#include "core/PlayerSkin.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "services/AudioManager.h"

namespace zorbly {

namespace {
// "N0": a whole number with group separators.
std::string FormatN0(float v) {
  // Rounds halves away from zero before the cast, which by itself would cut the fraction off: 2.5
  // becomes 3 and -2.5 becomes -3.
  long long n = static_cast<long long>(v < 0 ? v - 0.5f : v + 0.5f);
  bool negative = n < 0;
  std::string digits = std::to_string(negative ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three. For 1234567 that is before
    // index 1 (6 left) and index 4 (3 left), giving 1,234,567; the test on i prevents a leading
    // comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}
// Takes the raw pointer of a GameObject, which is why callers pass get() for those; the template
// below would look for a gameObject member on it.
void SetActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
template <class T>
void SetActive(const Ref<T>& c, bool on) {
  if (c) c->gameObject->SetActive(on);
}
const Color kTimeBarColor{0.09019608f, 0.7254902f, 1, 1};

// Shows a notice (its object on, its animation from the start) until `duration` seconds of
// scaled time from now; showing it again restarts it.
void ShowNotice(const Ref<Animation>& notice, bool& active, double& until, float duration) {
  // Flag and deadline are set even without an animation, so the notice still counts as shown until
  // its time is up.
  active = true;
  until = Time::time + duration;
  if (Animation* a = notice.get()) {
    a->gameObject->SetActive(true);
    a->Play();
  }
}
// Hides a shown notice once its time is up.
void HideNoticeWhenDue(const Ref<Animation>& notice, bool& active, double until, double now) {
  if (!active || now < until) return;
  active = false;
  SetActive(notice, false);
}
}  // namespace

void InGamePage::Awake() {
  AbstractMenuPage::Awake();
  EventManager::Instance().onChangeSkin.Add(this, &InGamePage::OnChangeSkin);
  skinSubscribed_ = true;
  tutorialFirstTime = true;
}

void InGamePage::OnDestroy() {
  // The bus was given this page's address, so both the skin handler and the handlers of a run
  // still on display must be removed before the page goes.
  EventManager& ev = EventManager::Instance();
  if (skinSubscribed_) ev.onChangeSkin.Remove(this, &InGamePage::OnChangeSkin);
  skinSubscribed_ = false;
  Unsubscribe();
}

void InGamePage::Start() { ChoosePresentation(); }

// Picks the score text, perfect-shot animation and score animation for one of two presentations.
// Start and Show both call it and whichever comes first decides. It must not run twice: the
// default colours are read from the label itself, and a later reading could pick up the new-best
// colours.
void InGamePage::ChoosePresentation() {
  if (presentationChosen_) return;
  presentationChosen_ = true;
  GameManager* gm = GameManager::Instance();
  bool cohort = gm && gm->UseSwishAnim();
  uiScore = cohort ? cohortCurrentScore : normalCurretScore;
  perfect = cohort ? cohortPerfect : normalPerfect;
  scoreAnimation = cohort ? cohortScoreAnim : normalScoreAnim;
  // Only the chosen label shows.
  SetActive(cohort ? normalCurretScore : cohortCurrentScore, false);
  if (Text* t = uiScore.get()) {
    t->gameObject->SetActive(true);
    defaultScoreColor = t->color;
    Shadow* s = t->GetComponent<Shadow>();
    scoreShadow = Ref<Shadow>(s);
    if (s) defaultScoreShadowColor = s->effectColor;
  }
}

PlayerType InGamePage::CurrentGameplay() const {
  GameManager* gm = GameManager::Instance();
  return gm && gm->currentLevel ? gm->currentLevel->currentGameplay : PlayerType::Default01;
}

void InGamePage::Show() {
  ChoosePresentation();
  // Has to come before shownMode_ is set below, since Unsubscribe uses the old mode to find the
  // handlers to remove.
  Unsubscribe();  // shown again without a hide: never subscribe twice
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  EventManager& ev = EventManager::Instance();
  if (Text* t = uiCoins.get()) t->text = std::to_string(gm ? gm->totalCoins : 0);
  if (Text* t = uiScore.get()) {
    t->text = std::to_string(gm ? gm->levelCollectCoins : 0);
    // ActivateBestScore may have recoloured text and shadow in the last run.
    t->color = defaultScoreColor;
  }
  if (Shadow* s = scoreShadow.get()) s->effectColor = defaultScoreShadowColor;
  // After the game manager's handler (subscribed when the game woke): the score shown is the
  // total with this coin in it.
  ev.onPlayerCoin.Add(this, &InGamePage::OnPlayerCoin);
  coinSubscribed_ = true;
  if (container) container->SetActive(true);
  SetActive(best, false);
  didShowNewBest = false;
  SetActive(timeProgress, false);
  SetActive(timePrgressBg.get(), false);
  SetActive(perfect, false);
  SetActive(flappyPerfect, false);
  perfectShot = false;
  // Shown at most once in the page's life, and just when the game manager says the run came from
  // the tutorial.
  if (tutorialFirstTime && gm && gm->fromTutorial) {
    tutorialFirstTime = false;
    SetActive(tutorial.get(), true);
    SetActive(tutBtn.get(), true);
  }
  // Remembered because currentLevel may change before the page is hidden; Unsubscribe must remove
  // what was added for this mode. A mode that gets a new subscription here needs the matching
  // removal there.
  shownMode_ = CurrentGameplay();
  switch (shownMode_) {
    case PlayerType::TimePlayer:
      ev.onTimePlayerTime.Add(this, &InGamePage::ChangeTimeText);
      SetActive(currentTimeScore, true);
      // Both counting modes listen to the same event, each with its own handler and notice.
      ev.onNoMoreTaps.Add(this, &InGamePage::ActivateNoMoreTime);
      SetActive(timeProgress, true);
      SetActive(timePrgressBg.get(), true);
      break;
    case PlayerType::LimitPlayer:
      ev.onTimePlayerTime.Add(this, &InGamePage::ChangeTimeText);
      SetActive(currentTimeScore, true);
      ev.onNoMoreTaps.Add(this, &InGamePage::ActivateNoMoreTaps);
      if (Text* t = currentTimeScore.get()) {
        // Writes the starting number of tries at once, before any event arrives. White undoes the
        // red that ChangeTimeText sets when few tries are left.
        t->text = FormatN0(static_cast<float>(player_link::GetCurrentTries()));
        t->color = Color::white();
      }
      break;
    default: SetActive(currentTimeScore, false); break;
  }
  if (shownMode_ == PlayerType::ThreePointLimit) ev.onUnderpass.Add(this, &InGamePage::ActivateReversePass);
  if (shownMode_ == PlayerType::WallToWall) {
    SetActive(wallToWallArrow.get(), true);
    // Sets the direction for the start, before the first wall hit.
    PointWallToWallArrow();
    ev.onPlayerHitWall.Add(this, &InGamePage::OnChangeDirection);
  } else {
    SetActive(wallToWallArrow.get(), false);
  }
}

void InGamePage::Hide(OnHideAnimationEnd _hide) {
  Unsubscribe();
  AbstractMenuPage::Hide(std::move(_hide));
}

void InGamePage::Unsubscribe() {
  // The coin subscription stands for the whole set made by Show, so repeated calls from Show, Hide
  // or OnDestroy do nothing.
  if (coinSubscribed_) {
    EventManager& ev = EventManager::Instance();
    ev.onPlayerCoin.Remove(this, &InGamePage::OnPlayerCoin);
    switch (shownMode_) {
      case PlayerType::TimePlayer:
        ev.onTimePlayerTime.Remove(this, &InGamePage::ChangeTimeText);
        ev.onNoMoreTaps.Remove(this, &InGamePage::ActivateNoMoreTime);
        break;
      case PlayerType::LimitPlayer:
        ev.onTimePlayerTime.Remove(this, &InGamePage::ChangeTimeText);
        ev.onNoMoreTaps.Remove(this, &InGamePage::ActivateNoMoreTaps);
        break;
      case PlayerType::ThreePointLimit: ev.onUnderpass.Remove(this, &InGamePage::ActivateReversePass); break;
      case PlayerType::WallToWall:
        Log::Info("Unregister");
        ev.onPlayerHitWall.Remove(this, &InGamePage::OnChangeDirection);
        break;
      default: break;
    }
    coinSubscribed_ = false;
  }
}

// Refreshes the score and the coin display after a coin and looks for a new best in endless runs.
// The best score itself is not changed here. With a best of 10, reaching 11 shows the label
// through ActivateBestScore; the next coin finds didShowNewBest set and hides the label, while the
// score keeps its new colour.
void InGamePage::OnPlayerCoin(int _points) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  int score = gm->ActualScore();
  if (Text* t = uiScore.get()) t->text = std::to_string(score);
  if (Animation* a = scoreAnimation.get()) a->Play();
  const LevelInfo* level = gm->currentLevel.get();
  if (level && level->isendless && gm->levelCollectCoins > 0) {
    if (level->BestScore >= score || didShowNewBest) {
      if (best && best->gameObject->activeSelf()) best->gameObject->SetActive(false);
    } else {
      ActivateBestScore();
    }
  }
  // Adds the run's coins for display only; totalCoins is left as it is.
  if (Text* t = uiCoins.get()) t->text = std::to_string(CoinSum(gm->totalCoins, gm->levelCollectCoins));
  // More than one point for a single coin event counts as a perfect shot.
  if (_points > 1) ActivatePerfectScore();
}

// Sets didShowNewBest, so the celebration runs once per showing of the page. It recolours the
// score, plays the start clip and one randomly picked sound, then leaves the switch to the idle
// clip to BestIdle.
void InGamePage::ActivateBestScore() {
  didShowNewBest = true;
  if (Text* t = uiScore.get()) t->color = newBestScoreColor;
  if (Shadow* s = scoreShadow.get()) s->effectColor = newBestScoreShadowColor;
  if (Animation* b = best.get()) {
    b->gameObject->SetActive(true);
    b->Play("BestScoreStart");
  }
  if (AudioSource* src = audioSource.get(); src && !bestScoreSounds.empty()) {
    src->clip = bestScoreSounds[static_cast<size_t>(Random::Range(0, static_cast<int>(bestScoreSounds.size())))];
    src->Play();
  }
  if (best && best->gameObject->activeInHierarchy()) StartRoutine("BestIdle", BestIdle());
}

Routine InGamePage::BestIdle() {
  // Waits at least one frame before asking whether the start clip still plays. If the label
  // disappears the loop ends, and the check below keeps the idle clip from being played on
  // nothing.
  do {
    co_await EndOfFrame();
  } while (best && best->isPlaying());
  if (Animation* b = best.get()) b->Play("BestScoreIdle");
}

void InGamePage::ActivatePerfectScore() {
  perfectShot = true;
  // Each perfect shot moves the deadline forward, so a quick second one keeps the display up;
  // Update hides it when the time is reached.
  perfectShotTimer = Time::time + perfectShotDuration;
  GameManager* gm = GameManager::Instance();
  // The flappy player has an animation of its own with no idle clip; the others go from start clip
  // to idle through OnIdlePerfect.
  if (player_link::CurrentPlayerType() == PlayerType::FlappyPlayer) {
    if (Animation* f = flappyPerfect.get()) {
      f->gameObject->SetActive(true);
      f->Play();
    }
  } else if (Animation* p = perfect.get()) {
    bool cohort = gm && gm->UseSwishAnim();
    p->gameObject->SetActive(true);
    p->Play(cohort ? "CohortPerfectShotStart" : "PerfectShotStart");
    if (p->gameObject->activeInHierarchy()) StartRoutine("OnIdlePerfect", OnIdlePerfect(cohort));
  }
  if (gm)
    if (AudioManager* a = gm->audioManager.get()) a->PlayPerfectShot();
}

// The presentation is passed in, so the idle clip belongs to the same set as the start clip.
Routine InGamePage::OnIdlePerfect(bool cohort) {
  do {
    co_await EndOfFrame();
  } while (perfect && perfect->isPlaying());
  if (Animation* p = perfect.get()) p->Play(cohort ? "CohortPerfectShotIdle" : "PerfectShotIdle");
}

// Serves two modes: the value is time for TimePlayer and remaining tries for LimitPlayer, where 3
// or fewer turn the number red.
void InGamePage::ChangeTimeText(float _time) {
  Text* t = currentTimeScore.get();
  if (t) t->text = FormatN0(_time);
  PlayerType mode = CurrentGameplay();
  // The bar moves just for values up to 300. With a maximum of 200, a value of 50 fills it to
  // 0.25; underWhatPercent is compared with that fill, so it is a fraction of 1. The check on
  // maxTime avoids a division by zero.
  if (mode == PlayerType::TimePlayer && _time / 100 <= 3) {
    float maxTime = player_link::CurrentMaxTime();
    if (Image* bar = timeProgress.get(); bar && maxTime > 0) {
      bar->fillAmount = _time / maxTime;
      bar->color = bar->fillAmount < underWhatPercent ? colorForTimeUnder : kTimeBarColor;
    }
  }
  if (mode == PlayerType::LimitPlayer && _time <= 3 && t) t->color = Color{1, 0, 0, 1};
}

// The event may arrive again while the notice is up; it is then ignored and the notice keeps its
// first deadline. Nothing shows while the controller can still jump.
void InGamePage::ActivateNoMoreTime() {
  if (CurrentGameplay() != PlayerType::TimePlayer) return;
  if (player_link::CurrentControllerCanJump() || noMoreTimeActive) return;
  ShowNotice(noMoreTime, noMoreTimeActive, noMoreTimeTimer, noMoreTimeAnimDuration);
}

void InGamePage::ActivateNoMoreTaps() {
  if (CurrentGameplay() != PlayerType::LimitPlayer) return;
  if (player_link::CurrentControllerCanJump() || noMoreTapsActive) return;
  ShowNotice(noMoreTaps, noMoreTapsActive, noMoreTapsTimer, noMoreTapsAnimDuration);
}

void InGamePage::ActivateReversePass() {
  if (CurrentGameplay() != PlayerType::ThreePointLimit) return;
  // No notice while the controller is able to score.
  if (player_link::CurrentControllerCanScore()) return;
  // A second underpass restarts the notice.
  ShowNotice(reversePass, reversePassActive, reversePassTimer, reversePassAnimDuration);
}

void InGamePage::OnChangeDirection() {
  Log::Info("Change Dir");
  PointWallToWallArrow();
}

void InGamePage::PointWallToWallArrow() {
  // The arrow (drawn pointing right) turns by 180 degrees whenever a wall turns the ball's side;
  // it follows the controller, which heard the wall first (it subscribed when its run started,
  // before this page was shown), so a hit that leaves the side as it was leaves the arrow too.
  GameObject* arrow = wallToWallArrow.get();
  if (!arrow) return;
  int side = player_link::WallToWallSide();
  // Side 0 gives no direction, so the arrow keeps its last one; a positive side points right and a
  // negative one left.
  if (side != 0) arrow->transform->SetLocalRotation(side > 0 ? 0 : 180);
}

void InGamePage::OnChangeSkin(const PlayerSkin& _skin) {
  EnvironmentSkin* env = _skin.environment.get();
  if (env && env->starUIController && starAnimator) starAnimator->runtimeAnimatorController = env->starUIController;
}

void InGamePage::Update() {
  double now = Time::time;
  // The flag stops the display from being switched off again on each later frame. The object to
  // hide is chosen by player type, as in ActivatePerfectScore.
  if (perfectShot && now >= perfectShotTimer) {
    perfectShot = false;
    bool flappy = player_link::CurrentPlayerType() == PlayerType::FlappyPlayer;
    SetActive(flappy ? flappyPerfect : perfect, false);
  }
  HideNoticeWhenDue(reversePass, reversePassActive, reversePassTimer, now);
  HideNoticeWhenDue(noMoreTaps, noMoreTapsActive, noMoreTapsTimer, now);
  HideNoticeWhenDue(noMoreTime, noMoreTimeActive, noMoreTimeTimer, now);
}

// Removes the tutorial and its button, then tells the player side to leave tutorial mode.
void InGamePage::OnTutBtn() {
  SetActive(tutBtn.get(), false);
  SetActive(tutorial.get(), false);
  player_link::ExitTutorialMode();
}

void InGamePage::OnPauseGame() {
  SetActive(pausePage.get(), true);
  // Scaled time stands still from here, and with it the deadlines of the notices, until
  // OnResumeGame.
  Time::timeScale = 0;
}

void InGamePage::OnResumeGame() {
  SetActive(pausePage.get(), false);
  Time::timeScale = 1;
}

// Does nothing unless the page is visible. Going to the background normally opens the pause page,
// which stays after the return until the player resumes. While the continue popup is up, time is
// just stopped and started again on return, so no pause page covers the offer.
void InGamePage::OnApplicationPause(bool paused) {
  if (!container || !container->activeInHierarchy()) return;
  UIManager* ui = UIManager::Instance();
  bool continueUp = ui && ui->IsContinuePopupAvtive();
  if (paused && !continueUp) {
    OnPauseGame();
  } else if (paused) {
    Log::Info("InGamePage OnApplicationPaused pause");
    Time::timeScale = 0;
  } else if (continueUp) {
    Log::Info("InGamePage OnApplicationPaused unpause");
    Time::timeScale = 1;
  }
}

// The active score text, perfect animation and score animation are not registered, because
// ChoosePresentation fills them from the cohort and normal fields listed here.
static const bool kInGamePageRegistered = RegisterComponent<InGamePage>("InGamePage", [](FieldList<InGamePage>& f) {
  AddMenuPageFields(f);
  f.Add("currentTimeScore", &InGamePage::currentTimeScore);
  f.Add("best", &InGamePage::best);
  f.Add("tutorial", &InGamePage::tutorial);
  f.Add("tutBtn", &InGamePage::tutBtn);
  f.Add("pausePage", &InGamePage::pausePage);
  f.Add("uiCoins", &InGamePage::uiCoins);
  f.Add("starAnimator", &InGamePage::starAnimator);
  f.Add("flappyPerfect", &InGamePage::flappyPerfect);
  f.Add("perfectShotDuration", &InGamePage::perfectShotDuration);
  f.Add("audioSource", &InGamePage::audioSource);
  f.Add("bestScoreSounds", &InGamePage::bestScoreSounds);
  f.Add("noMoreTaps", &InGamePage::noMoreTaps);
  f.Add("noMoreTime", &InGamePage::noMoreTime);
  f.Add("noMoreTapsAnimDuration", &InGamePage::noMoreTapsAnimDuration);
  f.Add("noMoreTimeAnimDuration", &InGamePage::noMoreTimeAnimDuration);
  f.Add("wallToWallArrow", &InGamePage::wallToWallArrow);
  f.Add("reversePass", &InGamePage::reversePass);
  f.Add("reversePassAnimDuration", &InGamePage::reversePassAnimDuration);
  f.Add("timeProgress", &InGamePage::timeProgress);
  f.Add("timePrgressBg", &InGamePage::timePrgressBg);
  f.Add("newBestScoreColor", &InGamePage::newBestScoreColor);
  f.Add("newBestScoreShadowColor", &InGamePage::newBestScoreShadowColor);
  f.Add("colorForTimeUnder", &InGamePage::colorForTimeUnder);
  f.Add("underWhatPercent", &InGamePage::underWhatPercent);
  f.Add("cohortCurrentScore", &InGamePage::cohortCurrentScore);
  f.Add("cohortPerfect", &InGamePage::cohortPerfect);
  f.Add("cohortScoreAnim", &InGamePage::cohortScoreAnim);
  f.Add("normalCurretScore", &InGamePage::normalCurretScore);
  f.Add("normalPerfect", &InGamePage::normalPerfect);
  f.Add("normalScoreAnim", &InGamePage::normalScoreAnim);
  f.Method("OnTutBtn", &InGamePage::OnTutBtn);
  f.Method("OnPauseGame", &InGamePage::OnPauseGame);
  f.Method("OnResumeGame", &InGamePage::OnResumeGame);
});

}  // namespace zorbly
