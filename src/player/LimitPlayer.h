#pragma once
// The limited mode's controller: it moves the ball like the default one and gives the player
// maxTries taps; every basket pass adds more (swishTries for a perfect pass, maxTries for any
// other). With none left, taps are refused (each refused tap raises onNoMoreTaps) and the die
// counter gives the ball automaticDeathTime more seconds before the controller ends the run.
#include "player/BudgetPlayer.h"

namespace zorbly {

class LimitPlayer : public BudgetPlayer {
 public:
  int swishTries = 6;  // taps added by a perfect pass
  int maxTries = 5;    // taps at activation and after a continue; added by an ordinary pass
  // ---- running state ----
  int currentTries = 0;  // taps left (the player manager's GetCurrentTries)
  bool firstTap = true;  // the next tap that reaches the controller is swallowed

  void Awake() override;
  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  void ExitIdleState() override;
  void OnTap() override;
  // A pass adds taps and, since the ball can jump again, stops a running die counter.
  void OnPlayerPerfect(bool _isPerfect) override;

 protected:
  bool HasBudget() const override { return currentTries > 0; }

 private:
  void SendTries();
};

}  // namespace zorbly
