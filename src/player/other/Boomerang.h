#pragma once
// A tap pushes the ball straight up and stops or restarts the body's spin: activation starts
// it, the next tap stops it, the one after starts it again.
#include "player/BasePlayer.h"
#include "player/other/ControllerHold.h"

namespace zorbly {

class Boomerang : public BasePlayer {
 public:
  float pushForce = 10;
  float rotateSpeed = 360;  // degrees per second while spinning
  float ingameGravityScale = 2;
  bool isSpinning = false;      // running state
  float currentRotSpeed = 0;    // the turning speed in use

  static constexpr float kMaxSpeed = 20;

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // No idle state of its own: the ball is held (see controllerkit::Hold).
  void EnterIdleState() override;
  // Ends the hold; the tap that resumed play is a tap.
  void ExitIdleState() override;
  void RegisterToEvents() override;
  void UnregisterToEvents() override;
  void OnTap() override;

  void OnPlayerDeath();
  void OnFinishLevel();

  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  controllerkit::Hold hold_;
};

}  // namespace zorbly
