#pragma once
// The 2D physics world over Box2D: settings, queries and what contact callbacks receive.
//
// One world per scene. The frame loop steps the active scene's world once per fixed step
// (EnginePhase::PhysicsStep); contacts found during the step are delivered after it, in the
// order the colliders were created, to the active, enabled components of each collider's
// object and of its rigid body's object.
#include <limits>
#include <vector>

#include "platform/scene/Math.h"

namespace zorbly {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;          // points away from the other collider, toward the receiver's
  float separation = 0;    // negative while the shapes overlap
};

// What OnCollisionEnter2D/Stay2D/Exit2D receive. `gameObject`, `collider`, `rigidbody` and
// `transform` are the OTHER side's; `otherCollider`/`otherRigidbody` are the receiver's own.
struct Collision2D {
  GameObject* gameObject = nullptr;
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null when the other collider is on no rigid body
  Rigidbody2D* otherRigidbody = nullptr;
  Transform* transform = nullptr;
  // Velocity of the other side relative to the receiver's, before the step solved the
  // contact (so an impact reports its approach speed).
  Vector2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;  // empty on exit
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Transform* transform = nullptr;
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast length
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static inline const Vector2 kDefaultGravity{0, -9.81f};
  static inline Vector2 gravity = kDefaultGravity;
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;
  // Queries report trigger colliders too unless this is off.
  static inline bool queriesHitTriggers = true;
  // Off: the frame loop leaves the world alone and Simulate() steps it.
  static inline bool autoSimulation = true;
  static constexpr int kAllLayers = -1;

  // Queries on the active scene's world. Results come in collider creation order; only
  // colliders whose object's layer bit is in layerMask count.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = kAllLayers);
  static Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask = kAllLayers);
  // Closest hit along the ray; a ray that starts inside a shape does not hit that shape.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                              float distance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers);
  // Every hit, nearest first.
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                              float distance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kAllLayers);

  // One step of the active scene's world, then its callbacks. Refused (logged) from inside a
  // contact callback.
  static void Simulate(float dt);
  // Applies transform changes made by code to the bodies now rather than before the next step.
  static void SyncTransforms();

  // Drops every world and restores the settings (tests). Live colliders and bodies of the
  // active scene are rebuilt before its next step.
  static void Reset();

  // Bodies in the active scene's world (tests and tools).
  static int bodyCount();
  // Steps taken by the active scene's world.
  static long long stepCount();
};

}  // namespace zorbly
