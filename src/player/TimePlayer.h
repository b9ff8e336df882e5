#pragma once
// The timed mode's controller: it moves the ball like the default one and gives the player
// startTime seconds, refilled by every basket pass. When they run out, taps are refused (each
// refused tap raises onNoMoreTaps) and the die counter gives the ball automaticDeathTime more
// seconds to pass a basket before the controller ends the run.
#include "player/BudgetPlayer.h"

namespace zorbly {

class TimePlayer : public BudgetPlayer {
 public:
  float startTime = 5;  // seconds given at activation and after every pass
  // ---- running state ----
  float currentMaxTime = 0;  // the full budget (the time bar is currentTime / currentMaxTime)
  float currentTime = 0;     // seconds left, never below 0
  bool startDieConterStarted = false;  // the die counter was started for the present time-out

  void Awake() override;
  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  void EnterIdleState() override;
  void ExitIdleState() override;
  void OnTap() override;
  void OnPlayerDeath() override;
  void OnPlayerPerfect(bool _isPerfect) override;

  // The touch check, then the clock: time runs down outside the idle state (and off the main
  // page), and the counter goes to the in-game page every frame while the ball lives.
  void Update() override;

 protected:
  bool HasBudget() const override { return currentTime > 0; }
  // A death of the die counter needs a checkpoint for a continue: the layer by the ball.
  void OnCounterDeath() override;

 private:
  void ResetDieCounter();
};

}  // namespace zorbly
