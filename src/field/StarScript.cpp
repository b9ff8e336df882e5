/*
 * Removes play-field objects on contact: a star when collected, and obstacles that hit a Vortex.
 * Collecting a star switches off its collider, plays the animation if there is one, and leaves a
 * routine to destroy the object when playback ends.
 */
#include "field/StarScript.h"

#include "platform/anim/Animation.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace zorbly {

namespace {
const bool registeredStar = RegisterComponent<StarScript>("StarScript", [](FieldList<StarScript>& f) {
  f.Add("StarAnimator", &StarScript::StarAnimator);
  f.Add("collectAnimation", &StarScript::collectAnimation);
  f.Add("col", &StarScript::col);
  f.Add("collectOnBallEnter", &StarScript::collectOnBallEnter);
  f.Method("CollectStar", &StarScript::CollectStar);
});
const bool registeredVortex = RegisterComponent<Vortex>("Vortex");
}  // namespace

void StarScript::CollectStar() {
  // Switched off first, so the ball cannot collect the star again while the animation plays.
  if (Collider2D* c = col.get()) c->SetEnabled(false);
  Animation* a = collectAnimation.get();
  if (!a) {
    Destroy(gameObject);
    return;
  }
  a->Play();
  StartRoutine(DestroyWhenCollected());
}

Routine StarScript::DestroyWhenCollected() {
  while (true) {
    // Waits before the first check, and looks the animation up again each frame because it may
    // vanish meanwhile; that also ends the wait.
    co_await EndOfFrame();
    Animation* a = collectAnimation.get();
    if (!a || !a->isPlaying()) break;
  }
  Destroy(gameObject);
}

void StarScript::SetController(AnimatorControllerPtr controller) {
  if (Animator* a = StarAnimator.get()) a->SetController(std::move(controller));
}

void StarScript::OnTriggerEnter2D(Collider2D* other) {
  if (!collectOnBallEnter || !other || !other->gameObject || !other->gameObject->CompareTag("ball")) return;
  CollectStar();
}

void Vortex::OnCollisionEnter2D(const Collision2D& c) {
  if (c.gameObject && c.gameObject->CompareTag("obstacle")) Destroy(c.gameObject);
}

}  // namespace zorbly
