#pragma once
// What every tap controller shares: a ball that a touch stops and pushes up (and, for most of
// them, to one side), capped in speed, held still while idle, frozen on death and at the finish,
// and held completely still on a new player's first run until the first tap. The default
// controller and the mode controllers (timed, limited, wall to wall, hold, flappy) derive from
// it and change only their tap rule, their input or what they count.
#include "player/BasePlayer.h"

namespace zorbly {

class EventManager;

class TapPlayer : public BasePlayer {
 public:
  float pushForce = 10;          // vertical component of the tap impulse
  float ingameGravityScale = 2;  // gravity scale while the ball plays
  float gravityMaxSpeed = 20;    // cap on the length of the velocity
  float degree = 45;             // horizontal impulse component (not an angle), times modifier
  bool normalTap = true;         // alternate sides; false: push against the last frame's motion
  float angularMaxSpeed = 10;    // degrees per second
  int modifier = 1;              // side of the last impulse: +1 right, -1 left
  bool inIdleState = false;
  Vector2 lastPosition;          // the ball's position at the end of the previous frame

  // Playing: the first-run hold, gravity on, the dead flag cleared, shown with its visual.
  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  void EnterIdleState() override;
  // Gravity back, idle cleared, and one tap at once.
  void ExitIdleState() override;
  // onPlayerDeath and onFinishLevel, and what the controller adds (Subscribe).
  void RegisterToEvents() override;
  void UnregisterToEvents() override;

  virtual void OnPlayerDeath();
  void OnFinishLevel();

  void Awake() override;
  void Start() override;
  // The touch check (ReadTouches), then the ball's position into lastPosition.
  void Update() override;
  // The speed caps.
  void FixedUpdate() override;
  void OnDestroy() override;

 protected:
  // Every frame while the ball lives: exactly one touch, begun this frame, taps.
  virtual void ReadTouches();
  // The events a controller listens to beyond death and finish; called once per registration.
  virtual void Subscribe(EventManager&) {}
  virtual void Unsubscribe(EventManager&) {}

  // The side of the next push (sets modifier): the other side with a normal tap, else against
  // the ball's sideways motion during the last frame (left when it did not move).
  int ChooseSide();
  // Releases the first-run hold, stops the ball and gives it the impulse (x, y).
  void Push(float x, float y);
  // Position of the ball now (the body's, else the transform's).
  Vector2 BallPosition() const;
  // Zero velocity and no gravity: the ball hangs where it is.
  void Freeze();

 private:
  bool subscribed_ = false;
  // The constraints the template configured, and whether the first-run hold changed them.
  unsigned configuredConstraints_ = 0;
  bool heldForFirstRun_ = false;
};

}  // namespace zorbly
