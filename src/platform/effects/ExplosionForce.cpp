/*
 * Computes a radial impulse and applies it to 2D rigid bodies. ExplodeAll gathers the objects of
 * the scene's bodies and hands them to Explode, which asks ImpulseAt for each usable body and
 * skips zero results. The distance test sits in ImpulseAt alone, so callers may pass objects from
 * anywhere.
 */
#include "platform/effects/ExplosionForce.h"

#include <cmath>

#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Scene.h"

namespace zorbly {

Vector2 ExplosionForce::ImpulseAt(Vector2 centre, Vector2 at) const {
  // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
  if (!(radius > 0) || !std::isfinite(force)) return {0, 0};
  float dx = at.x - centre.x, dy = at.y - centre.y;
  float dist = std::sqrt(dx * dx + dy * dy);
  if (dist > radius) return {0, 0};
  Vector2 dir = dist > 1e-5f ? Vector2(dx / dist, dy / dist) : Vector2(0, 1);
  // The lift bends the direction, and normalising again keeps it from adding strength. With the
  // defaults, a body 1.5 units to the right has (1, 0) bent to (1, 0.5), normalised to about
  // (0.89, 0.45), then scaled by 4 * (1 - 1.5 / 3) = 2.
  dir.y += upwardsModifier;
  float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  if (len > 1e-5f) dir = Vector2(dir.x / len, dir.y / len);
  float strength = force * (1 - dist / radius);
  return {dir.x * strength, dir.y * strength};
}

int ExplosionForce::Explode(Vector2 centre, const std::vector<GameObject*>& objects) const {
  int pushed = 0;
  for (GameObject* g : objects) {
    if (!g) continue;
    Rigidbody2D* body = g->GetComponent<Rigidbody2D>();
    if (!body || !body->isActiveAndEnabled()) continue;
    Vector3 p = g->transform->position();
    Vector2 impulse = ImpulseAt(centre, Vector2(p.x, p.y));
    if (impulse.x == 0 && impulse.y == 0) continue;
    body->AddImpulse(impulse);
    ++pushed;
  }
  return pushed;
}

int ExplosionForce::ExplodeAll(Vector2 centre) const {
  // A component without an object falls back to the active scene.
  Scene* scene = gameObject ? gameObject->scene() : Scene::Active();
  if (!scene) return 0;
  std::vector<GameObject*> objects;
  for (Rigidbody2D* b : scene->FindObjectsOfType<Rigidbody2D>()) objects.push_back(b->gameObject);
  return Explode(centre, objects);
}

static const bool kExplosionForceRegistered =
    RegisterComponent<ExplosionForce>("ExplosionForce", [](FieldList<ExplosionForce>& f) {
      f.Add("force", &ExplosionForce::force);
      f.Add("radius", &ExplosionForce::radius);
      f.Add("upwardsModifier", &ExplosionForce::upwardsModifier);
    });

}  // namespace zorbly
