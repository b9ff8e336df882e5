#pragma once
// The ball falls at a constant speed with gravity off while the body tilts between two angles;
// a tap reverses the tilt and starts it again, and it halts just inside the limit it reaches.
// EgyRotationCorrection keeps a child of a turning controller upright.
#include "player/BasePlayer.h"
#include "player/other/ControllerHold.h"

namespace zorbly {

class Egyptian : public BasePlayer {
 public:
  float minAngle = -30;   // degrees
  float maxAngle = 30;
  float fallSpeed = 3;    // units per second, downwards
  float rotateSpeed = 90; // degrees per second; its sign is the tilt's direction
  bool stopRot = false;   // running state: the tilt is halted

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // No idle state of its own: the ball is held (see controllerkit::Hold).
  void EnterIdleState() override;
  // Ends the hold, falls again; the tap that resumed play is a tap.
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

// Every frame sets its own object's world rotation to none.
class EgyRotationCorrection : public Component {
 public:
  void LateUpdate() override;
};

}  // namespace zorbly
