#pragma once
// A tap stops the ball and pushes it straight up, and reverses the way the body turns; between
// taps the body keeps turning at `rotateSpeed`.
#include "player/BasePlayer.h"

namespace zorbly {

class FlipFlopPlayer : public BasePlayer {
 public:
  float continuePushForce = 8;  // the push that resumes play after the idle state
  float pushForce = 10;
  float rotateSpeed = 180;      // degrees per second; its sign is the turning direction
  float ingameGravityScale = 2;
  float gravityMaxSpeed = 20;
  bool inIdleState = false;     // running state: taps and turning wait

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  void EnterIdleState() override;
  void ExitIdleState() override;
  void RegisterToEvents() override;
  void UnregisterToEvents() override;
  void OnTap() override;
  // The resuming tap: reverses the turning and pushes without stopping the ball first.
  void ContinueTap();

  void OnPlayerDeath();
  void OnFinishLevel();

  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace zorbly
