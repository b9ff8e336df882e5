/*
 * Puts a component's face on a Box2D body that PhysicsWorld makes on enable and takes away on
 * disable or destruction. Getters read the live body while body_ is set and otherwise fall back to
 * the component's own fields or the transform. Changes to type, mass and constraints are stored in
 * the fields first, then pushed through ApplySettings. Pose setters go through the transform and
 * Teleport, while MovePosition and MoveRotation on a non-static body only record a target. Angles
 * are degrees here and radians in Box2D.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace zorbly {

namespace {
b2Vec2 B(Vector2 v) { return {v.x, v.y}; }
Vector2 V(const b2Vec2& v) { return {v.x, v.y}; }

// The two velocity entries bind to the initial values, so loading or saving these fields doesn't
// touch a live body's speed.
const bool kRegistered = RegisterComponent<Rigidbody2D>("Rigidbody2D", [](FieldList<Rigidbody2D>& f) {
  f.Add("bodyType", &Rigidbody2D::bodyType);
  f.Add("gravityScale", &Rigidbody2D::gravityScale);
  f.Add("mass", &Rigidbody2D::mass);
  f.Add("linearDrag", &Rigidbody2D::linearDrag);
  f.Add("angularDrag", &Rigidbody2D::angularDrag);
  f.Add("freezePositionX", &Rigidbody2D::freezePositionX);
  f.Add("freezePositionY", &Rigidbody2D::freezePositionY);
  f.Add("freezeRotation", &Rigidbody2D::freezeRotation);
  f.Add("simulated", &Rigidbody2D::simulated);
  f.Add("velocity", &Rigidbody2D::initialVelocity);
  f.Add("angularVelocity", &Rigidbody2D::initialAngularVelocity);
});
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
  Scene* s = gameObject ? gameObject->scene() : nullptr;
  // Without a scene, or in a suspended one, no body is made, and the methods below keep working on
  // the fields and transform.
  if (!s || s->suspended()) return;
  PhysicsWorld::For(s)->AddBody(this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->RemoveBody(this);
}

Vector2 Rigidbody2D::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : initialVelocity; }

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (freezePositionX) v.x = 0;
  if (freezePositionY) v.y = 0;
  // Box2D ignores a velocity set on a static body, and a nonzero one wakes a sleeping body.
  if (body_) body_->SetLinearVelocity(B(v));
  else initialVelocity = v;
}

float Rigidbody2D::angularVelocity() const {
  // A body turning at pi radians per second reads as 180.
  return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : initialAngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (freezeRotation) degreesPerSecond = 0;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
  else initialAngularVelocity = degreesPerSecond;
}

void Rigidbody2D::SetIsKinematic(bool on) {
  SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  bodyType = t;
  if (world_) world_->ApplySettings(this);
}

unsigned Rigidbody2D::constraints() const {
  return (freezePositionX ? kFreezePositionX : 0u) | (freezePositionY ? kFreezePositionY : 0u) |
         (freezeRotation ? kFreezeRotation : 0u);
}

void Rigidbody2D::SetConstraints(unsigned flags) {
  freezePositionX = flags & kFreezePositionX;
  freezePositionY = flags & kFreezePositionY;
  freezeRotation = flags & kFreezeRotation;
  if (world_) world_->ApplySettings(this);
}

void Rigidbody2D::SetMass(float m) {
  mass = m;
  if (world_) world_->ApplySettings(this);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  if (!body_) return;
  // ApplySettings must come first because mass is a plain field that may have been written
  // directly: an impulse of 6 on a mass of 2 adds 3 to the velocity.
  world_->ApplySettings(this);  // the impulse divides by the mass set now
  if (freezePositionX) force.x = 0;
  if (freezePositionY) force.y = 0;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(B(force), true);
  else body_->ApplyForceToCenter(B(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
  if (!body_) return;
  world_->ApplySettings(this);
  // Dropping the frozen component before the call also drops the torque it would have caused about
  // the centre of mass.
  if (freezePositionX) force.x = 0;
  if (freezePositionY) force.y = 0;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(B(force), B(worldPoint), true);
  else body_->ApplyForce(B(force), B(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!body_ || freezeRotation) return;
  world_->ApplySettings(this);
  if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(torque, true);
  else body_->ApplyTorque(torque, true);
}

void Rigidbody2D::MovePosition(Vector2 p) {
  if (!body_ || bodyType == RigidbodyType2D::Static) {
    SetPosition(p);
    return;
  }
  // Until the target is consumed position() still returns the old place, and a second call before
  // then replaces the first target.
  hasMove_ = true;
  moveTarget_ = p;
}

void Rigidbody2D::MoveRotation(float deg) {
  if (!body_ || bodyType == RigidbodyType2D::Static) {
    SetRotation(deg);
    return;
  }
  hasMoveRotation_ = true;
  moveRotationTarget_ = deg;
}

Vector2 Rigidbody2D::position() const {
  if (body_) return V(body_->GetPosition());
  return transform() ? Vector2(transform()->position()) : Vector2{};
}

float Rigidbody2D::rotation() const {
  if (body_) return body_->GetAngle() * Mathf::Rad2Deg;
  return transform() ? transform()->rotation() : 0.f;
}

void Rigidbody2D::SetPosition(Vector2 p) {
  Transform* t = transform();
  if (!t) return;
  // Teleport takes the pose from the transform, so the transform is written first; z is kept
  // because the body has only x and y.
  t->SetPosition({p.x, p.y, t->position().z});
  if (world_) world_->Teleport(this);
}

void Rigidbody2D::SetRotation(float deg) {
  Transform* t = transform();
  if (!t) return;
  t->SetRotation(deg);
  if (world_) world_->Teleport(this);
}

void Rigidbody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

// Without a body this is false, so false doesn't prove that the body is awake.
bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

Vector2 Rigidbody2D::worldCenterOfMass() const { return body_ ? V(body_->GetWorldCenter()) : position(); }

float Rigidbody2D::inertia() const { return body_ ? body_->GetInertia() : 0.f; }

}  // namespace zorbly
