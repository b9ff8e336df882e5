/*
 * Pushes a ball straight up on each accepted tap and toggles its spin. OnTap only chooses
 * currentRotSpeed; FixedUpdate caps the velocity and then applies that speed as a rotation move.
 * The hold gates both paths: held refuses taps and still stops the turning. Death and finish stop
 * the body and zero the turning speed, and activation sets it going again.
 */
#include "player/other/Boomerang.h"

#include "core/RunView.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "player/PlayerManager.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<Boomerang>("Boomerang", [](FieldList<Boomerang>& f) {
  f.Add("pushForce", &Boomerang::pushForce);
  f.Add("rotateSpeed", &Boomerang::rotateSpeed);
  f.Add("ingameGravityScale", &Boomerang::ingameGravityScale);
  f.Method("OnTap", &Boomerang::OnTap);
});
}  // namespace

void Boomerang::ActivatePlayer() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  PlayerManager::isPlayerDead = false;
  isSpinning = true;
  currentRotSpeed = rotateSpeed;
  hold_.Clear();
  kit::SetAngle(*this, 0);
  kit::Show(*this);
}

void Boomerang::DeactivatePlayer() {
  isSpinning = true;
  gameObject->SetActive(false);
}

void Boomerang::EnterIdleState() { hold_.Enter(*this, "Boomerang"); }

void Boomerang::ExitIdleState() {
  // The release comes first because OnTap returns while held is set. The tap also toggles: a ball
  // that was spinning when the hold began resumes with its spin stopped.
  hold_.Release(*this, ingameGravityScale);
  OnTap();
}

void Boomerang::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void Boomerang::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void Boomerang::OnDestroy() { UnregisterToEvents(); }

void Boomerang::OnTap() {
  if (hold_.held) return;
  if (isSpinning) {
    currentRotSpeed = 0;
    isSpinning = false;
  } else {
    currentRotSpeed = rotateSpeed;
    isSpinning = true;
  }
  if (Rigidbody2D* body = rb.get()) {
    body->SetVelocity({0, 0});
    body->AddImpulse({0, pushForce});
  }
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void Boomerang::Update() {
  if (!Run().PlayerDead() && kit::TapBegan()) OnTap();
}

void Boomerang::FixedUpdate() {
  kit::CapSpeed(rb.get(), kMaxSpeed);
  // The speed is per second, so it is scaled to the step: 360 with a step of 0.02 s turns the body
  // 7.2 degrees.
  if (!hold_.still) kit::Turn(rb.get(), currentRotSpeed * Time::fixedDeltaTime);
}

void Boomerang::OnPlayerDeath() {
  kit::Stop(rb.get(), true);
  isSpinning = true;
  currentRotSpeed = 0;
  hold_.Clear();
  PlayerManager::isPlayerDead = true;
  kit::PlayDeath(*this);
}

void Boomerang::OnFinishLevel() {
  kit::Stop(rb.get(), true);
  PlayerManager::isPlayerDead = true;
  isSpinning = true;
  currentRotSpeed = 0;
}

}  // namespace zorbly
