#include "player/TimePlayer.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "platform/io/Log.h"
#include "platform/time/Time.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<TimePlayer>("TimePlayer", [](FieldList<TimePlayer>& f) {
  AddTapPlayerFields(f);
  f.Add("startTime", &TimePlayer::startTime);
  f.Add("automaticDeathTime", &TimePlayer::automaticDeathTime);
});
}  // namespace

void TimePlayer::ResetDieCounter() {
  dieCounter = 0;
  startDieConterStarted = false;
  isTimerActivated = false;
  StopDieCounter();
}

void TimePlayer::ActivatePlayer() {
  TapPlayer::ActivatePlayer();
  currentTime = startTime;
  currentMaxTime = startTime;
  ResetDieCounter();
}

void TimePlayer::Awake() {
  TapPlayer::Awake();
  currentTime = currentMaxTime = startTime;
}

void TimePlayer::DeactivatePlayer() {
  TapPlayer::DeactivatePlayer();
  // Pooled with a full budget: when it comes back, the run's opening tap (which may come before
  // its activation) is not refused.
  currentTime = currentMaxTime = startTime;
  startDieConterStarted = false;
  isTimerActivated = false;
  StopDieCounter();
}

void TimePlayer::EnterIdleState() {
  TapPlayer::EnterIdleState();
  ResetDieCounter();
  // Held on the main page (no idle flag there): it waits with a full clock that does not run,
  // so the opening tap of the run started from there is not refused.
  if (!inIdleState) currentTime = currentMaxTime = startTime;
}

void TimePlayer::ExitIdleState() {
  startDieConterStarted = false;
  // The tap of TapPlayer::ExitIdleState; the time is not refilled.
  TapPlayer::ExitIdleState();
  isTimerActivated = false;
  StopDieCounter();
}

void TimePlayer::OnTap() {
  if (!canJump()) {
    EventManager::Instance().SendOnNoMoreTaps();
    return;
  }
  if (inIdleState) return;
  int side = ChooseSide();
  Push(degree * static_cast<float>(side), pushForce);
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void TimePlayer::OnPlayerDeath() {
  TapPlayer::OnPlayerDeath();
  isTimerActivated = false;
  StopDieCounter();
}

void TimePlayer::OnPlayerPerfect(bool) {
  Log::Info("Pass");
  ResetDieCounter();
  currentMaxTime = startTime;
  currentTime = startTime;
}

void TimePlayer::Update() {
  TapPlayer::Update();
  if (!inIdleState && !Run().OnMainPage()) {
    currentTime = std::max(0.0f, currentTime - Time::deltaTime);
    if (currentTime == 0 && !startDieConterStarted) {
      // Out of time: the die counter starts by itself, from 0.
      startDieConterStarted = true;
      Log::Info("Start Die Counter");
      isTimerActivated = false;
      StartDieCounter();
    }
  }
  if (!Run().PlayerDead()) EventManager::Instance().SendTimePlayerTime(currentTime);
}

void TimePlayer::OnCounterDeath() {
  if (!Run().DeathLayer()) RecordDeathLayer(Run().NextLayerByThePlayer());
}

}  // namespace zorbly
