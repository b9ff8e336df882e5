/*
 * Pushes a ball straight up on each tap while an attached pair visual turns its two halves.
 * ActivatePlayer looks up that visual and Update turns it every frame, even when taps are shut out
 * because the player is dead. Death and finish stop the body, cut its gravity and raise the shared
 * dead flag; activation gives gravity back and lowers the flag.
 */
#include "player/other/DoublePairs.h"

#include "core/RunView.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "player/DefaultVisual.h"
#include "player/PlayerManager.h"
#include "player/other/ControllerKit.h"

namespace zorbly {

namespace kit = controllerkit;

namespace {
const bool registered = RegisterComponent<DoublePairs>("DoublePairs", [](FieldList<DoublePairs>& f) {
  f.Add("pushForce", &DoublePairs::pushForce);
  f.Add("leftRotateSpeed", &DoublePairs::leftRotateSpeed);
  f.Add("rightRotateSpeed", &DoublePairs::rightRotateSpeed);
  f.Add("ingameGravityScale", &DoublePairs::ingameGravityScale);
  f.Add("gravityMaxSpeed", &DoublePairs::gravityMaxSpeed);
  f.Method("OnTap", &DoublePairs::OnTap);
});
}  // namespace

void DoublePairs::ActivatePlayer() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  PlayerManager::isPlayerDead = false;
  kit::Show(*this);
  // The cast gives null for another kind of visual or for none, and Update then turns nothing.
  // Repeating it on each activation picks up a visual that was exchanged since the last one.
  pairVisual = dynamic_cast<DoublePairVisual*>(visual.get());
}

void DoublePairs::DeactivatePlayer() { gameObject->SetActive(false); }

void DoublePairs::EnterIdleState() {
  kit::Stop(rb.get(), true);
  kit::Show(*this);
  if (BaseVisualPlayer* v = visual.get()) v->PlayRespawnAnimation();
}

void DoublePairs::ExitIdleState() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
}

// The flag goes by reference and the kit flips it, so registering twice adds the handlers once and
// OnDestroy after an unregister does nothing.
void DoublePairs::RegisterToEvents() { kit::Subscribe(this, subscribed_); }
void DoublePairs::UnregisterToEvents() { kit::Unsubscribe(this, subscribed_); }
void DoublePairs::OnDestroy() { UnregisterToEvents(); }

void DoublePairs::OnTap() {
  if (Rigidbody2D* body = rb.get()) {
    // Clearing the velocity first keeps a fast fall from eating up part of the push.
    body->SetVelocity({0, 0});
    body->AddImpulse({0, pushForce});
  }
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void DoublePairs::Update() {
  if (!Run().PlayerDead() && kit::TapBegan()) OnTap();
  // Only while that visual is still the one attached: a pooled visual stays as it was left.
  if (DoublePairVisual* pair = pairVisual.get(); pair && visual.get() == pair) pair->Rotate(leftRotateSpeed, rightRotateSpeed);
}

// The direction is kept: with a cap of 20, a fall of (0, -25) becomes (0, -20).
void DoublePairs::FixedUpdate() { kit::CapSpeed(rb.get(), gravityMaxSpeed); }

void DoublePairs::OnPlayerDeath() {
  kit::Stop(rb.get(), true);
  PlayerManager::isPlayerDead = true;
  kit::PlayDeath(*this);
}

void DoublePairs::OnFinishLevel() {
  kit::Stop(rb.get(), true);
  PlayerManager::isPlayerDead = true;
}

}  // namespace zorbly
