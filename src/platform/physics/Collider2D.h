#pragma once
// Collider shapes. A collider joins the nearest enabled Rigidbody2D in its parent chain (its
// object's own included); without one it gets a static body of its own that follows its
// transform. The transform's scale and rotation apply to the shape.
#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"

class b2Body;
class b2Fixture;

namespace zorbly {

class PhysicsWorld;
class Rigidbody2D;

// A convex piece of a collider in body space, before it becomes a Box2D shape.
struct ShapePiece {
  enum Kind { Circle, Polygon, Edge } kind = Polygon;
  Vector2 center;   // circle
  float radius = 0; // circle radius, polygon/edge skin
  std::vector<Vector2> points;
};

class Collider2D : public Component {
 public:
  Collider2D();
  // A copy (prefab instance) gets its own shapes when it is enabled.
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  // Settings (isTrigger, offset, friction, bounciness) are declared at the end of the class,
  // next to each shape's own fields, so the per-step change test reads one cache line.

  Rigidbody2D* attachedRigidbody() const { return rb_; }
  // The shapes currently in the world (0 when disabled or degenerate).
  int shapeCount() const { return static_cast<int>(fixtures_.size()); }
  bool OverlapPoint(Vector2 worldPoint) const;
  bool IsTouching(const Collider2D* other) const;
  // Creation order, used to order contact callbacks.
  uint64_t serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;

  // Pieces of this shape with `m` mapping the object's local space into body space (scale,
  // rotation and offset from the body included), in place of what `out` held; boxes and
  // circles reuse the storage left in it. False with a logged reason when unusable.
  virtual bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const = 0;

 protected:
  // True when the shape fields changed since the shape was built; Capture records them.
  virtual bool ShapeChanged() const = 0;
  virtual void CaptureShape() = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  Rigidbody2D* rb_ = nullptr;
  b2Body* body_ = nullptr;   // the rigid body's, or our own static one
  bool ownsBody_ = false;
  PoolVector<b2Fixture*> fixtures_;
  uint64_t serial_ = 0;
  long worldIndex_ = -1;
  bool dirty_ = false;       // attachment to be resolved before the next step
  Transform::Affine shapeMatrix_;  // local space to body space the shapes were built with
  struct Level {
    const Transform* t;
    float px, py, rot, sx, sy;
  };
  PoolVector<Level> chain_;  // from this transform up to the body's (or the root)
  Vector2 bodyScale_{1, 1};   // scale product above the rigid body, for attached shapes
  // Kept with the chain so the per-step check needs no look-ups: this object's transform and
  // the transform the chain stops at (the rigid body's, or null for the root).
  const Transform* chainFrom_ = nullptr;
  const Transform* chainStop_ = nullptr;

 public:
  bool isTrigger = false;
  Vector2 offset;          // in the object's local space
  float friction = 0.4f;
  float bounciness = 0;    // restitution

 private:
  bool appliedTrigger_ = false;
  float appliedFriction_ = 0, appliedBounciness_ = 0;

 protected:
  enum class Kind : uint8_t { Other, Box, Circle };
  Kind kind_ = Kind::Other;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() { kind_ = Kind::Box; }
  Vector2 size{1, 1};
  float edgeRadius = 0;  // rounds the corners; grows the box by this much
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  friend class PhysicsWorld;  // its per-step test reads the shape without a virtual call
  Vector2 appliedSize_, appliedOffset_;
  float appliedRadius_ = 0;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() { kind_ = Kind::Circle; }
  float radius = 0.5f;
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  friend class PhysicsWorld;  // its per-step test reads the shape without a virtual call
  float appliedRadius_ = 0;
  Vector2 appliedOffset_;
};

// Any simple polygon; concave outlines are split into convex pieces of at most 8 corners.
class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D();
  std::vector<Vector2> points;
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  std::vector<Vector2> appliedPoints_;
  Vector2 appliedOffset_;
};

// An open chain of two-sided segments.
class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D();
  std::vector<Vector2> points;
  float edgeRadius = 0;
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  std::vector<Vector2> appliedPoints_;
  Vector2 appliedOffset_;
  float appliedRadius_ = 0;
};

// Convex decomposition used by PolygonCollider2D: counter-clockwise convex pieces of at most
// maxVertices corners covering a simple polygon (either winding). Empty when degenerate.
std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& outline, int maxVertices = 8);

}  // namespace zorbly
