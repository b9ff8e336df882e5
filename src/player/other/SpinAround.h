#pragma once
// The ball moves at a constant speed while the body turns: anticlockwise while the finger is
// off the screen, clockwise while it is held down. Taps push nothing.
#include "player/BasePlayer.h"
#include "player/other/ControllerHold.h"

namespace zorbly {

class SpinAround : public BasePlayer {
 public:
  float moveSpeed = -3;          // vertical speed, units per second (negative: down the course)
  float holdSpinSpeed = 180;     // degrees per second, anticlockwise, while released
  float releaseSpinSpeed = 180;  // degrees per second, clockwise, while held
  bool isHolding = false;        // running state

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // No idle state of its own: the ball is held (see controllerkit::Hold).
  void EnterIdleState() override;
  // Ends the hold and moves on at `moveSpeed`.
  void ExitIdleState() override;
  void RegisterToEvents() override;
  void UnregisterToEvents() override;

  // For UI controls: press and lift.
  void OnHold();
  void OnRelease();

  void OnPlayerDeath();
  void OnFinishLevel();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  controllerkit::Hold hold_;
  float bodyGravityScale_ = 0;  // the template's: this controller leaves gravity alone
};

}  // namespace zorbly
