#pragma once
// The part the timed and the limited controllers share: a budget (seconds or taps) that every
// basket pass refills and, once it is spent, a die counter that gives the ball
// automaticDeathTime more seconds before the controller itself ends the run.
#include "platform/scene/Routine.h"
#include "player/TapPlayer.h"

namespace zorbly {

class BudgetPlayer : public TapPlayer {
 public:
  float automaticDeathTime = 5;  // grace seconds of the die counter
  bool isTimerActivated = false;  // the die counter is running
  float dieCounter = 0;           // seconds counted by the die counter

  // Every counted basket pass: perfect or not.
  virtual void OnPlayerPerfect(bool _isPerfect) = 0;
  // Whether a tap would jump now; read by the in-game page (see CheckCanJump).
  bool canJump() { return CheckCanJump(); }

 protected:
  // The budget is left and the ball lives.
  virtual bool HasBudget() const = 0;
  // True while the ball lives and the budget is left; otherwise it starts the die counter and
  // is false (reading it has that effect: the in-game page's notices read it too).
  bool CheckCanJump();
  // Starts the die counter from 0 unless it is running.
  void StartDieCounter();
  void StopDieCounter();
  // Called when the die counter ends the run, after onPlayerDeath.
  virtual void OnCounterDeath() {}

  void Subscribe(EventManager& ev) override;
  void Unsubscribe(EventManager& ev) override;

 private:
  Routine DieCounter();
};

}  // namespace zorbly
