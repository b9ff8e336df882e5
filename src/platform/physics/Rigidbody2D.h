#pragma once
// A body that physics moves: colliders on this object and its children (down to the next
// Rigidbody2D) become its shapes. Its transform follows the body after every step; moving the
// transform from code teleports the body before the next one.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"

class b2Body;

namespace zorbly {

class Collider2D;
class PhysicsWorld;

ZORBLY_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)
ZORBLY_ENUM(ForceMode2D, Force, Impulse)

enum RigidbodyConstraints2D : unsigned {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezeRotation = 1u << 2,
  kFreezePosition = kFreezePositionX | kFreezePositionY,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  ~Rigidbody2D() override;

  // Settings; changes made to these fields take effect before the next step (or at once
  // through the setters and the force calls).
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  float mass = 1;          // the shapes' density is derived so the body weighs this
  float linearDrag = 0;
  float angularDrag = 0.05f;
  bool freezePositionX = false;  // world x held exactly
  bool freezePositionY = false;
  bool freezeRotation = false;
  bool simulated = true;   // false: the body and its shapes leave the world
  // The velocity the body starts with (scene data "velocity", "angularVelocity").
  Vector2 initialVelocity;
  float initialAngularVelocity = 0;  // degrees per second

  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool on);
  void SetBodyType(RigidbodyType2D t);
  unsigned constraints() const;
  void SetConstraints(unsigned flags);
  void SetMass(float m);

  // Force: applied over the next step. Impulse: changes velocity by impulse / mass at once.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddImpulse(Vector2 impulse) { AddForce(impulse, ForceMode2D::Impulse); }
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Reaches the target during the next step (moving through what is in the way, pushing
  // dynamic bodies), then stands exactly on it with its own velocity unchanged.
  void MovePosition(Vector2 worldPosition);
  void MoveRotation(float worldDegrees);

  // The body's pose (the transform's, while there is no body).
  Vector2 position() const;
  float rotation() const;  // degrees
  void SetPosition(Vector2 worldPosition);  // teleports
  void SetRotation(float worldDegrees);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  Vector2 worldCenterOfMass() const;
  float inertia() const;
  // Shapes currently on this body.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }
  bool hasBody() const { return body_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  long worldIndex_ = -1;
  std::vector<Collider2D*> colliders_;
  // What was last handed to Box2D, to notice field changes.
  struct Applied {
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float gravityScale = 1, mass = 1, linearDrag = 0, angularDrag = 0;
    bool freezeRotation = false, simulated = true;
  } applied_;
  bool massDirty_ = true;
  // Pose cache of the transform chain, to notice moves made by code.
  struct Level {
    const Transform* t;
    float px, py, rot, sx, sy;
  };
  PoolVector<Level> chain_;
  bool hasMove_ = false, hasMoveRotation_ = false;
  Vector2 moveTarget_;
  float moveRotationTarget_ = 0;
  // Step bookkeeping: where a frozen axis stays, the velocity a move borrows, the pose last
  // written to the transform.
  Vector2 frozenAt_;
  Vector2 savedVelocity_;
  float savedAngularVelocity_ = 0;
  float writtenX_ = 0, writtenY_ = 0, writtenAngle_ = 0;
};

}  // namespace zorbly
