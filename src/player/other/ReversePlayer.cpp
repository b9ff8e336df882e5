/*
 * Runs a ball that gravity lifts and a tap drives down, with a spin that touches only the visual.
 * FixedUpdate takes at most one tap per frame and hands it to OnTap, while LateUpdate turns the
 * visual. Two states gate this: isPlayerDead stops taps from being read, and hold_ makes OnTap
 * refuse them and the spin pause.
 */
#include "player/other/ReversePlayer.h"

#include <cmath>

#include "core/RunView.h"
#include "platform/io/Log.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<ReversePlayer>("ReversePlayer", [](FieldList<ReversePlayer>& f) {
  f.Add("pushForce", &ReversePlayer::pushForce);
  f.Add("rotateSpeed", &ReversePlayer::rotateSpeed);
  f.Method("OnTap", &ReversePlayer::OnTap);
});
}  // namespace

void ReversePlayer::ActivatePlayer() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = kGravityScale;
  isPlayerDead = false;
  hold_.Clear();
  kit::Show(*this);
}

void ReversePlayer::DeactivatePlayer() { gameObject->SetActive(false); }

void ReversePlayer::EnterIdleState() {
  hold_.Enter(*this, "ReversePlayer");
  if (Run().OnMainPage()) isPlayerDead = true;
}

void ReversePlayer::ExitIdleState() {
  // The release comes before OnTap, which does nothing while hold_.held is set.
  hold_.Release(*this, kGravityScale);
  isPlayerDead = false;
  OnTap();
}

void ReversePlayer::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void ReversePlayer::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void ReversePlayer::OnDestroy() { UnregisterToEvents(); }

void ReversePlayer::OnTap() {
  if (hold_.held) return;
  // Down against the upward pull; no jump event, so no jump sound.
  if (Rigidbody2D* body = rb.get()) {
    body->SetVelocity({0, 0});
    body->AddImpulse({0, -pushForce});
  }
}

void ReversePlayer::FixedUpdate() {
  if (isPlayerDead || !kit::TapBegan() || tapFrame_ == Time::frameCount) return;
  // If frame 100 has two physics steps, the first stores 100 and pushes, and the second finds 100
  // and returns. The frame is stored before OnTap, so a tap refused by the hold is used up as
  // well.
  tapFrame_ = Time::frameCount;
  OnTap();
}

void ReversePlayer::LateUpdate() {
  if (hold_.still) return;
  if (BaseVisualPlayer* v = visual.get()) {
    // For example, 359 degrees plus 120 * 0.02 gives 361.4, stored as 1.4. fmod keeps the sign, so
    // a negative rotateSpeed stays between -360 and 0 once there.
    Transform* t = v->transform();
    // Kept within a turn so a long run does not lose precision.
    t->SetLocalRotation(std::fmod(t->localRotation() + rotateSpeed * Time::deltaTime, 360.f));
  }
}

void ReversePlayer::OnPlayerDeath() {
  kit::Stop(rb.get(), true);
  isPlayerDead = true;
  hold_.Clear();
  kit::PlayDeath(*this);
  Log::Info("OnPlayerDeath from reverse");
}

}  // namespace zorbly
