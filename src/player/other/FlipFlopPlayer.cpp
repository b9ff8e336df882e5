/*
 * Makes a ball hop on a tap while its body turns, each accepted tap swapping the direction. Update
 * passes a new touch to OnTap, which flips the sign of rotateSpeed and pushes the ball;
 * FixedUpdate reads that sign to turn the body and caps the ball's speed. inIdleState ties the
 * rest together: from EnterIdleState until ExitIdleState, OnTap returns early and the turning
 * waits.
 */
#include "player/other/FlipFlopPlayer.h"

#include "core/RunView.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "player/PlayerManager.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<FlipFlopPlayer>("FlipFlopPlayer", [](FieldList<FlipFlopPlayer>& f) {
  f.Add("continuePushForce", &FlipFlopPlayer::continuePushForce);
  f.Add("pushForce", &FlipFlopPlayer::pushForce);
  f.Add("rotateSpeed", &FlipFlopPlayer::rotateSpeed);
  f.Add("ingameGravityScale", &FlipFlopPlayer::ingameGravityScale);
  f.Add("gravityMaxSpeed", &FlipFlopPlayer::gravityMaxSpeed);
  f.Method("OnTap", &FlipFlopPlayer::OnTap);
});
}  // namespace

void FlipFlopPlayer::ActivatePlayer() {
  // The idle flag stays as it was: a ball held idle waits for ExitIdleState even here.
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  PlayerManager::isPlayerDead = false;
  kit::Show(*this);
}

void FlipFlopPlayer::DeactivatePlayer() { gameObject->SetActive(false); }

void FlipFlopPlayer::EnterIdleState() {
  kit::Stop(rb.get(), true);
  kit::SetAngle(*this, 0);
  inIdleState = true;
}

void FlipFlopPlayer::ExitIdleState() {
  // Reversed here and again by ContinueTap: the ball keeps the direction it turned before.
  rotateSpeed = -rotateSpeed;
  kit::Stop(rb.get(), false);
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  inIdleState = false;
  // With rotateSpeed at 180, the flip above gives -180 and the one in this call gives 180 again;
  // without either of them play would resume turning the other way.
  ContinueTap();
}

void FlipFlopPlayer::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void FlipFlopPlayer::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void FlipFlopPlayer::OnDestroy() { UnregisterToEvents(); }

void FlipFlopPlayer::OnTap() {
  if (inIdleState) return;
  rotateSpeed = -rotateSpeed;
  if (Rigidbody2D* body = rb.get()) {
    // Clearing the velocity first makes the hops equal: a ball falling at 12 and a ball at rest
    // both leave with the push alone.
    body->SetVelocity({0, 0});
    body->AddImpulse({0, pushForce});
  }
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void FlipFlopPlayer::ContinueTap() {
  rotateSpeed = -rotateSpeed;
  if (Rigidbody2D* body = rb.get()) body->AddImpulse({0, continuePushForce});
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void FlipFlopPlayer::Update() {
  if (!Run().PlayerDead() && kit::TapBegan()) OnTap();
}

void FlipFlopPlayer::FixedUpdate() {
  kit::CapSpeed(rb.get(), gravityMaxSpeed);
  // rotateSpeed is per second, so at 180 a physics step of 0.02 s turns the body by 3.6 degrees.
  if (!inIdleState) kit::Turn(rb.get(), rotateSpeed * Time::fixedDeltaTime);
}

// Halts and straightens the ball as OnFinishLevel does; the shared dead flag is already set when
// PlayDeath runs.
void FlipFlopPlayer::OnPlayerDeath() {
  kit::Stop(rb.get(), true);
  kit::SetAngle(*this, 0);
  PlayerManager::isPlayerDead = true;
  kit::PlayDeath(*this);
}

void FlipFlopPlayer::OnFinishLevel() {
  kit::Stop(rb.get(), true);
  kit::SetAngle(*this, 0);
  PlayerManager::isPlayerDead = true;
}

}  // namespace zorbly
