#pragma once
// What the controllers of this folder share: the tap test, stopping the ball, the speed cap,
// turning the body, showing and killing the ball, their event subscriptions, and the hold that
// stands in for an idle state where a controller has none of its own.
#include <type_traits>

#include "core/EventManager.h"
#include "player/BasePlayer.h"
#include "player/other/ControllerHold.h"

namespace zorbly {

class Rigidbody2D;

namespace controllerkit {

// Exactly one touch is on the screen and it began this frame.
bool TapBegan();
// Zero velocity (and spin); gravity off too when asked.
void Stop(Rigidbody2D* rb, bool gravityOff);
// Scales the velocity down to at most `maxSpeed`, keeping its direction.
void CapSpeed(Rigidbody2D* rb, float maxSpeed);
// Turns the body by `degrees` as a rotation move: it reaches the new angle during the next step.
void Turn(Rigidbody2D* rb, float degrees);
// Sets the body's angle at once (and its transform's).
void SetAngle(BasePlayer& p, float degrees);
// Shows the controller's object and activates the attached visual.
void Show(BasePlayer& p);
// Plays the attached visual's death animation.
void PlayDeath(BasePlayer& p);

// Subscribes `self` to the run's death and, where the type handles it, finish events, once;
// Unsubscribe removes exactly what Subscribe added.
template <class T>
void Subscribe(T* self, bool& subscribed) {
  if (subscribed) return;
  EventManager& ev = EventManager::Instance();
  ev.onPlayerDeath.Add(self, &T::OnPlayerDeath);
  if constexpr (requires { &T::OnFinishLevel; }) ev.onFinishLevel.Add(self, &T::OnFinishLevel);
  subscribed = true;
}

template <class T>
void Unsubscribe(T* self, bool& subscribed) {
  if (!subscribed) return;
  EventManager& ev = EventManager::Instance();
  ev.onPlayerDeath.Remove(self, &T::OnPlayerDeath);
  if constexpr (requires { &T::OnFinishLevel; }) ev.onFinishLevel.Remove(self, &T::OnFinishLevel);
  subscribed = false;
}

}  // namespace controllerkit
}  // namespace zorbly
