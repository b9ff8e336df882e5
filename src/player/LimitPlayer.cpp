/*
 * Keeps a count of tries that a push lowers by one and a basket pass raises, while activation and
 * leaving idle set it back to maxTries. Those changes go out through SendTries; Awake and
 * DeactivatePlayer refill silently.
 */
#include "player/LimitPlayer.h"

#include "core/EventManager.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<LimitPlayer>("LimitPlayer", [](FieldList<LimitPlayer>& f) {
  AddTapPlayerFields(f);
  f.Add("swishTries", &LimitPlayer::swishTries);
  f.Add("maxTries", &LimitPlayer::maxTries);
  f.Add("automaticDeathTime", &LimitPlayer::automaticDeathTime);
});
}  // namespace

void LimitPlayer::SendTries() { EventManager::Instance().SendTimePlayerTime(static_cast<float>(currentTries)); }

void LimitPlayer::Awake() {
  TapPlayer::Awake();
  currentTries = maxTries;
}

void LimitPlayer::DeactivatePlayer() {
  TapPlayer::DeactivatePlayer();
  // Pooled with a full budget: when it comes back, the run's opening tap (which may come before
  // its activation) is not refused.
  currentTries = maxTries;
}

void LimitPlayer::ActivatePlayer() {
  TapPlayer::ActivatePlayer();
  firstTap = true;
  currentTries = maxTries;
  SendTries();
  StopDieCounter();
  isTimerActivated = false;
}

void LimitPlayer::ExitIdleState() {
  currentTries = maxTries;
  SendTries();
  TapPlayer::ExitIdleState();
}

void LimitPlayer::OnTap() {
  if (!canJump()) {
    EventManager::Instance().SendOnNoMoreTaps();
    return;
  }
  if (!inIdleState && !firstTap) {
    int side = ChooseSide();
    Push(degree * static_cast<float>(side), pushForce);
    // Lowered before SendTries, so the count sent is what remains after this push.
    --currentTries;
    SendTries();
    EventManager::Instance().SendOnPlayerJumpEvent();
  }
  // An idle tap clears this too, without costing a try; a refused tap returns earlier and leaves
  // it set.
  firstTap = false;
}

void LimitPlayer::OnPlayerPerfect(bool _isPerfect) {
  // Adds to what is left, with no cap: by default 2 tries become 8 after a perfect pass and 7
  // after another.
  currentTries += _isPerfect ? swishTries : maxTries;
  SendTries();
  StopDieCounter();
  isTimerActivated = false;
}

}  // namespace zorbly
