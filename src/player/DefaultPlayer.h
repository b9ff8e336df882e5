#pragma once
// The default tap controller: each tap zeroes the ball's motion and gives it a fresh impulse
// up and to one side. The three-point mode uses it as is; the other mode controllers vary
// its tap rule.
#include "player/BasePlayer.h"

namespace zorbly {

class DefaultPlayer : public BasePlayer {
 public:
  float pushForce = 10;          // vertical component of the tap impulse
  float ingameGravityScale = 2;  // gravity scale while the ball plays
  float gravityMaxSpeed = 20;    // cap on the length of the velocity
  float degree = 45;             // horizontal impulse component (not an angle), times modifier
  bool normalTap = true;         // alternate sides; false: push against the last frame's motion
  float angularMaxSpeed = 10;    // degrees per second
  int modifier = 1;              // side of the last impulse: +1 right, -1 left
  bool inIdleState = false;
  Vector2 lastPosition;
  bool canScore = false;
  bool canJump = true;

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  void EnterIdleState() override;
  void ExitIdleState() override;
  void RegisterToEvents() override;
  void UnregisterToEvents() override;
  void OnTap() override;
  bool CanScore() const override { return canScore; }

  void OnPlayerDeath();
  void OnFinishLevel();
  void SetCanJump(bool _isInside);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 protected:
  // Position of the ball now (the body's, else the transform's).
  Vector2 BallPosition() const;
  // Zero velocity and no gravity: the ball hangs where it is.
  void Freeze();

 private:
  bool subscribed_ = false;
  bool canJumpSubscribed_ = false;
  // The constraints the template configured, and whether the first-run hold changed them.
  unsigned configuredConstraints_ = 0;
  bool heldForFirstRun_ = false;
};

// A template may carry it; it does nothing.
class DefaultPlayerInput : public Component {};

}  // namespace zorbly
