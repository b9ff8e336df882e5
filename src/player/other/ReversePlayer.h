#pragma once
// Gravity pulls the ball up; a tap stops it and pushes it down. The visual spins about its own
// centre. It keeps a dead flag of its own and reads taps in the physics step.
#include "player/BasePlayer.h"
#include "player/other/ControllerHold.h"

namespace zorbly {

class ReversePlayer : public BasePlayer {
 public:
  float pushForce = 10;
  float rotateSpeed = 120;   // degrees per second of the visual's spin
  bool isPlayerDead = false; // running state, separate from the player manager's flag

  static constexpr float kGravityScale = -1;

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // No idle state of its own: the ball is held (see controllerkit::Hold); on the main page,
  // where the manager's dead flag does not reach this controller, its own flag is set.
  void EnterIdleState() override;
  // Ends the hold; the tap that resumed play is a tap.
  void ExitIdleState() override;
  void RegisterToEvents() override;
  void UnregisterToEvents() override;
  void OnTap() override;

  void OnPlayerDeath();

  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  controllerkit::Hold hold_;
  // The frame whose tap was taken, so two physics steps in one frame push once.
  long long tapFrame_ = -1;
};

}  // namespace zorbly
