/*
 * Moves a ball at a steady vertical speed and turns it one way or the other depending on whether a
 * finger is down. Update, or a UI control through OnHold and OnRelease, only records the finger in
 * isHolding; FixedUpdate chooses the turning from it. Since nothing here renews the speed step by
 * step, Start, ActivatePlayer and ExitIdleState each set it.
 */
#include "player/other/SpinAround.h"

#include "core/RunView.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<SpinAround>("SpinAround", [](FieldList<SpinAround>& f) {
  f.Add("moveSpeed", &SpinAround::moveSpeed);
  f.Add("holdSpinSpeed", &SpinAround::holdSpinSpeed);
  f.Add("releaseSpinSpeed", &SpinAround::releaseSpinSpeed);
  f.Method("OnHold", &SpinAround::OnHold);
  f.Method("OnRelease", &SpinAround::OnRelease);
});
}  // namespace

void SpinAround::Awake() {
  BasePlayer::Awake();
  // Remembered before this controller enters a hold, so that ExitIdleState can hand the body's own
  // gravity scale to Release.
  if (Rigidbody2D* body = rb.get()) bodyGravityScale_ = body->gravityScale;
}

void SpinAround::Start() {
  isHolding = false;
  // A ball the manager already holds (the main page) starts moving when play resumes.
  if (Rigidbody2D* body = rb.get(); body && !hold_.still) body->SetVelocity({0, moveSpeed});
}

void SpinAround::ActivatePlayer() {
  gameObject->SetActive(true);
  hold_.Clear();
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, moveSpeed});
  if (BaseVisualPlayer* v = visual.get()) v->ActivateVisualPlayer();
}

void SpinAround::DeactivatePlayer() { gameObject->SetActive(false); }

void SpinAround::EnterIdleState() { hold_.Enter(*this, "SpinAround"); }

void SpinAround::ExitIdleState() {
  hold_.Release(*this, bodyGravityScale_);
  // Set after the release, because the hold does not know moveSpeed.
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, moveSpeed});
}

void SpinAround::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void SpinAround::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void SpinAround::OnDestroy() { UnregisterToEvents(); }

void SpinAround::OnHold() { isHolding = true; }
void SpinAround::OnRelease() { isHolding = false; }

void SpinAround::Update() {
  // Any touch count other than one leaves isHolding as it was.
  if (Run().PlayerDead() || Input::touchCount() != 1) return;
  switch (Input::GetTouch(0).phase) {
    case TouchPhase::Began: OnHold(); break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled: OnRelease(); break;
    default: break;  // a resting or moving finger changes nothing
  }
}

void SpinAround::FixedUpdate() {
  if (hold_.still) return;
  // The speed named for release turns the held ball, and the one named for holding the free one.
  float degreesPerSecond = isHolding ? -releaseSpinSpeed : holdSpinSpeed;
  // With both speeds at 180 and a step of 0.02 s, the body turns by 3.6 degrees when free and by
  // -3.6 when held; the minus sign makes the turn clockwise.
  kit::Turn(rb.get(), degreesPerSecond * Time::fixedDeltaTime);
}

void SpinAround::OnPlayerDeath() {
  hold_.Clear();
  kit::PlayDeath(*this);
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, 0});
}

// Only the movement ends here: hold_ is untouched, and FixedUpdate looks at nothing else before
// turning the body.
void SpinAround::OnFinishLevel() {
  if (Rigidbody2D* body = rb.get()) body->SetVelocity({0, 0});
}

}  // namespace zorbly
