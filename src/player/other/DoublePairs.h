#pragma once
// A tap stops the ball and pushes it straight up; the body does not turn, but a pair visual's
// two halves turn every frame, each at its own speed.
#include "player/BasePlayer.h"

namespace zorbly {

class DoublePairVisual;

class DoublePairs : public BasePlayer {
 public:
  float pushForce = 10;
  float leftRotateSpeed = 240;    // degrees per second of the left half
  float rightRotateSpeed = -240;  // and of the right half
  float ingameGravityScale = 2;
  float gravityMaxSpeed = 20;
  // The attached visual when it is a pair visual (set on activation), else none.
  Ref<DoublePairVisual> pairVisual;

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // Stops the ball and shows it; there is no idle flag, so taps still work.
  void EnterIdleState() override;
  // Gravity back; no tap.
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
};

}  // namespace zorbly
