#pragma once
// Inside the physics layer: what the world, contact and query files share over Box2D — the
// conversions between the engine's vectors and Box2D's, the collider behind a fixture, and the
// listener through which a world hears of contacts during its step.
#include <box2d/box2d.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Math.h"

namespace zorbly {

namespace physics {

inline b2Vec2 B(Vector2 v) { return {v.x, v.y}; }
inline Vector2 V(const b2Vec2& v) { return {v.x, v.y}; }

inline Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace physics

struct PhysicsWorld::Listener : b2ContactListener {
  explicit Listener(PhysicsWorld* w) : world(w) {}
  void BeginContact(b2Contact* c) override { world->OnBegin(c); }
  void EndContact(b2Contact* c) override { world->OnEnd(c); }
  void PreSolve(b2Contact* c, const b2Manifold*) override { world->OnPreSolve(c); }
  PhysicsWorld* world;
};

}  // namespace zorbly
