#include "player/BudgetPlayer.h"

#include "core/EventManager.h"
#include "core/RunView.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
// Abstract: named for look-ups, never created from data.
const bool registered = RegisterComponent<BudgetPlayer>("BudgetPlayer");
constexpr const char* kDieCounter = "DieCounter";
}  // namespace

void BudgetPlayer::Subscribe(EventManager& ev) { ev.onPlayerPerfect.Add(this, &BudgetPlayer::OnPlayerPerfect); }

void BudgetPlayer::Unsubscribe(EventManager& ev) { ev.onPlayerPerfect.Remove(this, &BudgetPlayer::OnPlayerPerfect); }

bool BudgetPlayer::CheckCanJump() {
  if (!Run().PlayerDead() && HasBudget()) return true;
  StartDieCounter();
  return false;
}

void BudgetPlayer::StartDieCounter() {
  if (isTimerActivated) return;
  dieCounter = 0;
  isTimerActivated = true;
  StopDieCounter();
  // A pooled (inactive) controller runs no routines; its counter starts with the next run.
  if (gameObject && gameObject->activeInHierarchy()) StartRoutine(kDieCounter, DieCounter());
  else isTimerActivated = false;
}

void BudgetPlayer::StopDieCounter() { StopRoutine(kDieCounter); }

Routine BudgetPlayer::DieCounter() {
  while (dieCounter <= automaticDeathTime) {
    dieCounter += Time::deltaTime;
    co_await NextFrame();
  }
  isTimerActivated = false;
  // The course killed the ball first: one death is enough.
  if (Run().PlayerDead()) co_return;
  EventManager::Instance().SendPlayerDeathEvent();
  OnCounterDeath();
}

}  // namespace zorbly
