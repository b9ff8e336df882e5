/*
 * Shows the ball through its life: reset, skin, death effect and respawn animation. DefaultVisual
 * passes each of these on to the Ball parts in balls, skipping empty references, and a Ball swaps
 * between its normal object and its death effect. ActivateVisualPlayer is what hides the effect
 * again and clears the trail, so it belongs before PlayRespawnAnimation when a dead ball comes
 * back.
 */
#include "player/DefaultVisual.h"

#include "platform/anim/Animation.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
// Shared by both visuals' registrations, so the balls list loads under one name for either.
template <class T>
void DefaultVisualFields(FieldList<T>& f) {
  f.Add("balls", &T::balls);
}

const bool registeredBall = RegisterComponent<Ball>("Ball", [](FieldList<Ball>& f) {
  f.Add("ball", &Ball::ball);
  f.Add("ballRenderer", &Ball::ballRenderer);
  f.Add("dieFx", &Ball::dieFx);
  f.Add("dieFxRenderer", &Ball::dieFxRenderer);
  f.Add("anim", &Ball::anim);
  f.Add("trail", &Ball::trail);
});
const bool registeredVisual = RegisterComponent<DefaultVisual>(
    "DefaultVisual", [](FieldList<DefaultVisual>& f) { DefaultVisualFields(f); });
const bool registeredPair = RegisterComponent<DoublePairVisual>("DoublePairVisual", [](FieldList<DoublePairVisual>& f) {
  DefaultVisualFields(f);
  f.Add("leftTr", &DoublePairVisual::leftTr);
  f.Add("rightRt", &DoublePairVisual::rightRt);
});
}  // namespace

void Ball::ResetBall() {
  if (GameObject* b = ball.get()) b->SetActive(true);
  if (GameObject* fx = dieFx.get()) fx->SetActive(false);
  // The ball may have been teleported since the trail last drew: no streak across the course.
  if (TrailRenderer* t = trail.get()) t->Clear();
}

void Ball::PlayDeath() {
  // Stays hidden until ResetBall or PlayRespawn shows it again.
  if (GameObject* b = ball.get()) b->SetActive(false);
  if (GameObject* fx = dieFx.get()) {
    fx->SetActive(true);
    // Its own emitter only: child effects keep their own timing.
    if (ParticleSystem* ps = fx->GetComponent<ParticleSystem>()) ps->Play();
  }
}

void Ball::ChangeSkin(const std::shared_ptr<Sprite>& _newSkin, const std::shared_ptr<Texture>& _newTexture,
                      Color _newColor) {
  // A skin without a sprite or texture keeps the template's, rather than an invisible ball.
  if (SpriteRenderer* r = ballRenderer.get(); r && _newSkin) r->sprite = _newSkin;
  if (ParticleSystem* ps = dieFxRenderer.get(); ps && _newTexture) ps->texture = _newTexture;
  TrailRenderer* t = trail.get();
  if (!t) return;
  // A colour with alpha exactly 0 means a skin without a trail, so the trail's object is switched
  // off; any other alpha switches it on again, which lets a later skin bring the trail back.
  if (_newColor.a == 0) {
    t->gameObject->SetActive(false);
  } else {
    t->gameObject->SetActive(true);
    t->startColor = _newColor;
    t->endColor = _newColor;
  }
}

// Leaves the death effect and the trail alone; ResetBall handles those.
void Ball::PlayRespawn() {
  if (Animation* a = anim.get()) a->Play("RespawnBall");
  if (GameObject* b = ball.get()) b->SetActive(true);
}

void DefaultVisual::ActivateVisualPlayer() {
  gameObject->SetActive(true);
  for (auto& b : balls)
    if (Ball* p = b.get()) p->ResetBall();
}

void DefaultVisual::DeactivateVisualPlayer() { gameObject->SetActive(false); }

void DefaultVisual::PlayDeathAnimation() {
  for (auto& b : balls)
    if (Ball* p = b.get()) p->PlayDeath();
}

void DefaultVisual::ChangeSkin(const std::shared_ptr<Sprite>& _newSkin, const std::shared_ptr<Texture>& _newTexture,
                               Color _newColor) {
  for (auto& b : balls)
    if (Ball* p = b.get()) p->ChangeSkin(_newSkin, _newTexture, _newColor);
}

void DefaultVisual::PlayRespawnAnimation() {
  for (auto& b : balls)
    if (Ball* p = b.get()) p->PlayRespawn();
}

// Speeds are per second: 90 with a frame of 0.02 s adds 1.8 to the angle, so the turn does not
// depend on frame rate. Either side may be unset and is then skipped.
void DoublePairVisual::Rotate(float _leftSpeed, float _rightSpeed) {
  if (Transform* l = leftTr.get()) l->SetLocalRotation(l->localRotation() + _leftSpeed * Time::deltaTime);
  if (Transform* r = rightRt.get()) r->SetLocalRotation(r->localRotation() + _rightSpeed * Time::deltaTime);
}

}  // namespace zorbly
