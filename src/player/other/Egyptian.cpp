/*
 * Drops a ball at a steady speed without gravity and tilts it between two angles. A tap reverses
 * rotateSpeed and clears stopRot; FixedUpdate then turns the body step by step until a limit is
 * met and stopRot is set again. Since the gravity scale is kept at 0, the fall comes from the
 * velocity set at activation and on leaving a hold.
 */
#include "player/other/Egyptian.h"

#include "core/RunView.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "player/PlayerManager.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<Egyptian>("Egyptian", [](FieldList<Egyptian>& f) {
  f.Add("minAngle", &Egyptian::minAngle);
  f.Add("maxAngle", &Egyptian::maxAngle);
  f.Add("fallSpeed", &Egyptian::fallSpeed);
  f.Add("rotateSpeed", &Egyptian::rotateSpeed);
  f.Method("OnTap", &Egyptian::OnTap);
});
const bool registeredCorrection = RegisterComponent<EgyRotationCorrection>("EgyRotationCorrection");

// A limit is met once the body stands on it or past it.
constexpr float kInsideLimit = 0.01f;
}  // namespace

void Egyptian::ActivatePlayer() {
  gameObject->SetActive(true);
  hold_.Clear();
  if (Rigidbody2D* body = rb.get()) body->gravityScale = 0;
  // No tilt runs until the first tap clears this.
  stopRot = true;
  kit::SetAngle(*this, 0);
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, -fallSpeed});
  PlayerManager::isPlayerDead = false;
  if (BaseVisualPlayer* v = visual.get()) v->ActivateVisualPlayer();
}

void Egyptian::DeactivatePlayer() { gameObject->SetActive(false); }

void Egyptian::EnterIdleState() { hold_.Enter(*this, "Egyptian"); }

void Egyptian::ExitIdleState() {
  // The scale passed is 0 because this ball falls by velocity alone. Entering the hold zeroed that
  // velocity, so it is set again below, and the tap comes last because OnTap refuses while held.
  hold_.Release(*this, 0);
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, -fallSpeed});
  OnTap();
}

void Egyptian::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void Egyptian::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void Egyptian::OnDestroy() { UnregisterToEvents(); }

void Egyptian::OnTap() {
  if (hold_.held) return;
  stopRot = false;
  rotateSpeed = -rotateSpeed;
}

void Egyptian::Update() {
  if (!Run().PlayerDead() && kit::TapBegan()) OnTap();
}

void Egyptian::FixedUpdate() {
  if (stopRot || hold_.still) return;
  Rigidbody2D* body = rb.get();
  float angle = body ? body->rotation() : transform()->rotation();
  // The turn of this step, unless the body already stands on a limit: then it is set just
  // inside that limit and the tilt halts.
  if (angle <= minAngle) {
    // Set inside the limit, not on it: with a minAngle of -45 the body goes to -44.99. Left at
    // -45, the next tap would meet this same test and halt before turning back.
    kit::SetAngle(*this, minAngle + kInsideLimit);
    stopRot = true;
  } else if (angle >= maxAngle) {
    kit::SetAngle(*this, maxAngle - kInsideLimit);
    stopRot = true;
  } else if (body) {
    // The limits are tested before the turn, so one step may carry the body past a limit; the
    // following step brings it back inside.
    kit::Turn(body, rotateSpeed * Time::fixedDeltaTime);
  } else {
    transform()->SetRotation(angle + rotateSpeed * Time::fixedDeltaTime);
  }
}

void Egyptian::OnPlayerDeath() {
  PlayerManager::isPlayerDead = true;
  hold_.Clear();
  kit::PlayDeath(*this);
  kit::Stop(rb.get(), true);
}

void Egyptian::OnFinishLevel() {
  kit::Stop(rb.get(), true);
  PlayerManager::isPlayerDead = true;
}

void EgyRotationCorrection::LateUpdate() { transform()->SetRotation(0); }

}  // namespace zorbly
