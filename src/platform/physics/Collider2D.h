#pragma once
// Collider shapes. A collider joins the nearest enabled Rigidbody2D in its parent chain (its
// object's own included); without one it gets a static body of its own that follows its
// transform. The transform's scale and rotation apply to the shape.
#include <cstdint>
#include <utility>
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
  ~Collider2D() override;

  // Settings. They are written through the setters, so the world hears of a change at once
  // instead of comparing every collider every step.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on) { Assign(isTrigger_, on); }
  Vector2 offset() const { return offset_; }  // in the object's local space
  void SetOffset(Vector2 o) { Assign(offset_, o); }
  float friction() const { return friction_; }
  void SetFriction(float f) { Assign(friction_, f); }
  float bounciness() const { return bounciness_; }  // restitution
  void SetBounciness(float b) { Assign(bounciness_, b); }
  // Scene data wrote the fields directly.
  void OnFieldsLoaded() override { Changed(); }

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
  void Changed();  // a setting or the shape changed: looked at before the next step
  template <class T>
  void Assign(T& field, const T& value) {
    if (!(value == field)) {
      field = value;
      Changed();
    }
  }
  template <class L>
  static void ReflectSettings(L& f) {
    f.Add("isTrigger", &Collider2D::isTrigger_);
    f.Add("offset", &Collider2D::offset_);
    f.Add("friction", &Collider2D::friction_);
    f.Add("bounciness", &Collider2D::bounciness_);
  }
  bool isTrigger_ = false;
  Vector2 offset_;
  float friction_ = 0.4f;
  float bounciness_ = 0;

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
  bool changed_ = false;     // listed for a look at its settings before the next step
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
  Vector2 size() const { return size_; }
  void SetSize(Vector2 s) { Assign(size_, s); }
  float edgeRadius() const { return edgeRadius_; }  // rounds the corners; grows the box by this much
  void SetEdgeRadius(float r) { Assign(edgeRadius_, r); }
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;
  template <class L>
  static void Reflect(L& f) {
    ReflectSettings(f);
    f.Add("size", &BoxCollider2D::size_);
    f.Add("edgeRadius", &BoxCollider2D::edgeRadius_);
  }

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  Vector2 size_{1, 1};
  float edgeRadius_ = 0;
  Vector2 appliedSize_, appliedOffset_;
  float appliedRadius_ = 0;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() { kind_ = Kind::Circle; }
  float radius() const { return radius_; }
  void SetRadius(float r) { Assign(radius_, r); }
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;
  template <class L>
  static void Reflect(L& f) {
    ReflectSettings(f);
    f.Add("radius", &CircleCollider2D::radius_);
  }

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  float radius_ = 0.5f;
  float appliedRadius_ = 0;
  Vector2 appliedOffset_;
};

// Any simple polygon; concave outlines are split into convex pieces of at most 8 corners.
class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D();
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> p) {
    points_ = std::move(p);
    Changed();
  }
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;
  template <class L>
  static void Reflect(L& f) {
    ReflectSettings(f);
    f.Add("points", &PolygonCollider2D::points_);
  }

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  std::vector<Vector2> points_;
  std::vector<Vector2> appliedPoints_;
  Vector2 appliedOffset_;
};

// An open chain of two-sided segments.
class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D();
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> p) {
    points_ = std::move(p);
    Changed();
  }
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float r) { Assign(edgeRadius_, r); }
  bool BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const override;
  template <class L>
  static void Reflect(L& f) {
    ReflectSettings(f);
    f.Add("points", &EdgeCollider2D::points_);
    f.Add("edgeRadius", &EdgeCollider2D::edgeRadius_);
  }

 protected:
  bool ShapeChanged() const override;
  void CaptureShape() override;

 private:
  std::vector<Vector2> points_;
  float edgeRadius_ = 0;
  std::vector<Vector2> appliedPoints_;
  Vector2 appliedOffset_;
  float appliedRadius_ = 0;
};

// Convex decomposition used by PolygonCollider2D: counter-clockwise convex pieces of at most
// maxVertices corners covering a simple polygon (either winding). Empty when degenerate.
std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& outline, int maxVertices = 8);

}  // namespace zorbly
