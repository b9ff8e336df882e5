// The per-scene worlds and their stepping: bodies, shapes and transforms kept in step with the
// components. Contacts are PhysicsContacts.cpp's, queries PhysicsQueries.cpp's.
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsBox2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {

using physics::B;
using physics::V;
using physics::ColliderOf;

std::vector<std::unique_ptr<PhysicsWorld>>& Worlds() {
  static std::vector<std::unique_ptr<PhysicsWorld>> w;
  return w;
}

// The hook owns the token; Engine::Reset() drops hooks, which expires it.
std::weak_ptr<int> gHookToken;
bool gRescan = false;

void EnsureHook() {
  if (!gHookToken.expired()) return;
  auto token = std::make_shared<int>(0);
  gHookToken = token;
  Engine::Instance().AddHook(EnginePhase::PhysicsStep, [token] { PhysicsWorld::FrameStep(); });
}

enum class ChainState { Same, Moved, Restructured };

// The transforms from `from` up to `stop` (exclusive; null: the root) as last captured.
template <class Chain>
ChainState CompareChain(const Chain& chain, const Transform* from, const Transform* stop) {
  using L = typename Chain::value_type;
  const Transform* t = from;
  size_t i = 0;
  bool moved = false;
  for (; t && t != stop; t = t->parent(), ++i) {
    if (i >= chain.size() || chain[i].t != t) return ChainState::Restructured;
    const L& l = chain[i];
    if (l.px != t->localPosition().x || l.py != t->localPosition().y || l.rot != t->localRotation() ||
        l.sx != t->localScale().x || l.sy != t->localScale().y)
      moved = true;
  }
  if (t != stop || i != chain.size()) return ChainState::Restructured;
  return moved ? ChainState::Moved : ChainState::Same;
}

template <class Chain>
void CaptureChain(Chain& chain, const Transform* from, const Transform* stop) {
  chain.clear();
  size_t depth = 0;
  for (const Transform* t = from; t && t != stop; t = t->parent()) ++depth;
  chain.reserve(depth);  // one allocation for a new copy's chain, not one per level
  for (const Transform* t = from; t && t != stop; t = t->parent()) {
    t->Watch();  // its moves are now looked at
    chain.push_back({t, t->localPosition().x, t->localPosition().y, t->localRotation(), t->localScale().x, t->localScale().y});
  }
}

Vector2 ScaleProduct(const Transform* t) {
  Vector2 s{1, 1};
  for (; t; t = t->parent()) {
    s.x *= t->localScale().x;
    s.y *= t->localScale().y;
  }
  return s;
}

Transform::Affine Pose(float x, float y, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, x, y};
}

bool Near(const Transform::Affine& a, const Transform::Affine& b) {
  const float e = 1e-5f;
  return std::fabs(a.a - b.a) < e && std::fabs(a.b - b.b) < e && std::fabs(a.c - b.c) < e &&
         std::fabs(a.d - b.d) < e && std::fabs(a.tx - b.tx) < e && std::fabs(a.ty - b.ty) < e;
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// Box2D asserts on polygons it cannot hull; only hand it pieces that pass the same checks.
// Fixed buffers: this runs for every box of every layer copy, and more than
// b2_maxPolygonVertices distinct corners is a refusal anyway.
template <class Points>
bool CleanConvex(const Points& in, size_t inCount, b2Vec2 out[b2_maxPolygonVertices], int& count) {
  const float weld = 0.5f * b2_linearSlop * 1.05f;
  b2Vec2 pts[b2_maxPolygonVertices];
  size_t n = 0;
  bool tooMany = false;
  for (size_t k = 0; k < inCount; ++k) {
    const Vector2& p = in[k];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    b2Vec2 v = B(p);
    bool unique = true;
    for (size_t j = 0; j < n; ++j)
      if (b2DistanceSquared(v, pts[j]) < weld * weld) unique = false;
    if (!unique) continue;
    if (n == static_cast<size_t>(b2_maxPolygonVertices)) {
      tooMany = true;  // keep reading: a later point that is not finite still refuses it
      continue;
    }
    pts[n++] = v;
  }
  if (tooMany || n < 3) return false;
  // Counter-clockwise, no collinear or reflex corners, a real area.
  float area = 0;
  for (size_t i = 0; i < n; ++i) area += b2Cross(pts[i], pts[(i + 1) % n]);
  if (area < 0) std::reverse(pts, pts + n);
  if (std::fabs(area) * 0.5f < 1e-5f) return false;
  b2Vec2 hull[b2_maxPolygonVertices];
  size_t h = 0;
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2& a = pts[(i + n - 1) % n];
    const b2Vec2& b = pts[i];
    const b2Vec2& c = pts[(i + 1) % n];
    float cr = b2Cross(b - a, c - b);
    if (cr > 1e-7f) hull[h++] = b;
    else if (cr < -1e-7f) return false;  // not convex
  }
  if (h < 3) return false;
  count = static_cast<int>(h);
  for (int i = 0; i < count; ++i) out[i] = hull[static_cast<size_t>(i)];
  return true;
}

}  // namespace

// ---- registry ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene* s)
    : scene_(s), world_(std::make_unique<b2World>(B(Physics2D::gravity))), listener_(std::make_unique<Listener>(this)) {
  world_->SetContactListener(listener_.get());
  world_->SetAllowSleeping(true);
}

PhysicsWorld::~PhysicsWorld() {
  Forget();
  world_->SetContactListener(nullptr);
  world_.reset();
}

void PhysicsWorld::Forget() {
  for (auto* rb : bodies_) {
    rb->world_ = nullptr;
    rb->body_ = nullptr;
    rb->worldIndex_ = -1;
    rb->colliders_.clear();
  }
  for (auto* c : colliders_) {
    c->world_ = nullptr;
    c->body_ = nullptr;
    c->rb_ = nullptr;
    c->ownsBody_ = false;
    c->fixtures_.clear();
    c->worldIndex_ = -1;
    c->dirty_ = false;
    c->changed_ = false;
  }
  bodies_.clear();
  colliders_.clear();
  dirty_.clear();
  changed_.clear();
  pairs_.clear();
  events_.clear();
}

PhysicsWorld* PhysicsWorld::Find(const Scene* s) {
  for (auto& w : Worlds())
    if (w->scene_ == s) return w.get();
  return nullptr;
}

PhysicsWorld* PhysicsWorld::For(Scene* s) {
  EnsureHook();
  if (PhysicsWorld* w = Find(s)) return w;
  Worlds().push_back(std::make_unique<PhysicsWorld>(s));
  return Worlds().back().get();
}

PhysicsWorld* PhysicsWorld::ForActive() {
  Scene* s = Scene::Active();
  return s ? Find(s) : nullptr;
}

bool PhysicsWorld::AnyBusy() {
  for (auto& w : Worlds())
    if (w->busy()) return true;
  return false;
}

void PhysicsWorld::DestroyAll() {
  bool hadComponents = false;
  for (auto& w : Worlds()) hadComponents |= !w->empty();
  Worlds().clear();
  if (hadComponents) gRescan = true;
}

void PhysicsWorld::FrameStep() {
  Scene* s = Engine::Instance().scene();
  // Worlds of scenes that are gone (or no longer run) go once they are empty.
  auto& ws = Worlds();
  ws.erase(std::remove_if(ws.begin(), ws.end(),
                          [s](const std::unique_ptr<PhysicsWorld>& w) { return w->scene_ != s && w->empty() && !w->busy(); }),
           ws.end());
  if (!s || !Physics2D::autoSimulation) return;
  PhysicsWorld* w = Find(s);
  if (!w && gRescan) {
    w = For(s);
    w->Rescan();
  }
  gRescan = false;
  if (w) w->Step(Time::fixedDeltaTime);
}

void PhysicsWorld::Rescan() {
  if (!scene_) return;
  std::vector<Component*> live;
  for (Component* c : scene_->components())
    if (c && c->awoken() && c->isActiveAndEnabled()) live.push_back(c);
  for (Component* c : live)
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c)) AddBody(rb);
  for (Component* c : live)
    if (auto* col = dynamic_cast<Collider2D*>(c)) Attach(col);
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

// ---- rigid bodies -----------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
  if (rb->body_) return;
  if (world_->IsLocked()) {
    deferredBodies_.emplace_back(rb);
    return;
  }
  Transform* t = rb->transform();
  Vector3 p = t->position();
  b2BodyDef bd;
  bd.type = ToB2(rb->bodyType);
  bd.position = {p.x, p.y};
  bd.angle = t->rotation() * Mathf::Deg2Rad;
  Vector2 v = rb->initialVelocity;
  if (rb->freezePositionX) v.x = 0;
  if (rb->freezePositionY) v.y = 0;
  bd.linearVelocity = B(v);
  bd.angularVelocity = rb->freezeRotation ? 0.f : rb->initialAngularVelocity * Mathf::Deg2Rad;
  bd.gravityScale = rb->gravityScale;
  bd.linearDamping = std::max(0.f, rb->linearDrag);
  bd.angularDamping = std::max(0.f, rb->angularDrag);
  bd.fixedRotation = rb->freezeRotation;
  bd.enabled = rb->simulated;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->body_ = world_->CreateBody(&bd);
  rb->world_ = this;
  rb->applied_ = {rb->bodyType, rb->gravityScale, rb->mass, rb->linearDrag, rb->angularDrag, rb->freezeRotation,
                  rb->simulated};
  rb->massDirty_ = true;
  rb->hasMove_ = rb->hasMoveRotation_ = false;
  rb->writtenX_ = bd.position.x;
  rb->writtenY_ = bd.position.y;
  rb->writtenAngle_ = bd.angle;
  CaptureChain(rb->chain_, t, nullptr);
  rb->worldIndex_ = static_cast<long>(bodies_.size());
  bodies_.push_back(rb);
  // Shapes below that now belong to this body move over.
  for (Collider2D* c : rb->GetComponentsInChildren<Collider2D>())
    if (c->world_ == this && c->worldIndex_ >= 0 && c->rb_ != rb && FindBody(c) == rb) Resolve(c);
  UpdateMass(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
  for (size_t i = 0; i < deferredBodies_.size(); ++i)
    if (deferredBodies_[i].get() == rb) deferredBodies_[i].reset();
  if (!rb->body_) return;
  auto shapes = rb->colliders_;
  for (Collider2D* c : shapes) {
    DropShapes(c);
    MarkDirty(c);
  }
  DestroyBodyNow(rb->body_);
  rb->body_ = nullptr;
  rb->colliders_.clear();
  long idx = rb->worldIndex_;
  if (idx >= 0 && static_cast<size_t>(idx) < bodies_.size() && bodies_[static_cast<size_t>(idx)] == rb) {
    bodies_[static_cast<size_t>(idx)] = bodies_.back();
    bodies_[static_cast<size_t>(idx)]->worldIndex_ = idx;
    bodies_.pop_back();
  }
  rb->worldIndex_ = -1;
  rb->world_ = nullptr;
}

void PhysicsWorld::ApplySettings(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  if (!b || world_->IsLocked()) return;
  auto& a = rb->applied_;
  if (rb->bodyType != a.bodyType) {
    b->SetType(ToB2(rb->bodyType));
    a.bodyType = rb->bodyType;
    rb->massDirty_ = true;
  }
  if (rb->gravityScale != a.gravityScale) b->SetGravityScale(a.gravityScale = rb->gravityScale);
  if (rb->linearDrag != a.linearDrag) b->SetLinearDamping(std::max(0.f, a.linearDrag = rb->linearDrag));
  if (rb->angularDrag != a.angularDrag) b->SetAngularDamping(std::max(0.f, a.angularDrag = rb->angularDrag));
  if (rb->freezeRotation != a.freezeRotation) {
    b->SetFixedRotation(a.freezeRotation = rb->freezeRotation);
    rb->massDirty_ = true;
  }
  if (rb->mass != a.mass) rb->massDirty_ = true;
  if (rb->simulated != a.simulated) b->SetEnabled(a.simulated = rb->simulated);
  if (rb->massDirty_) UpdateMass(rb);
}

void PhysicsWorld::UpdateMass(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  if (!b || world_->IsLocked()) return;
  rb->massDirty_ = false;
  rb->applied_.mass = rb->mass;
  if (b->GetType() != b2_dynamicBody) return;
  float m = rb->mass;
  if (!(m > 0) || !std::isfinite(m)) {
    Log::Error("Rigidbody2D on " + rb->gameObject->name + ": mass must be positive; using 0.0001");
    m = 0.0001f;
  }
  // Solid shapes share the mass by area; triggers weigh nothing.
  float area = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1.0f);
    area += md.mass;
  }
  if (area > 1e-9f) {
    float density = m / area;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(f->IsSensor() ? 0.f : density);
    b->ResetMassData();
  } else {
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(0);
    b2MassData md;
    md.mass = m;
    md.center = {0, 0};
    md.I = 0.5f * m;  // a unit disc, so a shapeless body still turns
    b->SetMassData(&md);
  }
}

void PhysicsWorld::Teleport(Rigidbody2D* rb) {
  Transform* t = rb->transform();
  Vector3 p = t->position();
  float a = t->rotation() * Mathf::Deg2Rad;
  if (rb->body_ && !world_->IsLocked()) {
    rb->body_->SetTransform({p.x, p.y}, a);
    rb->body_->SetAwake(true);
  }
  rb->writtenX_ = p.x;
  rb->writtenY_ = p.y;
  rb->writtenAngle_ = a;
  CaptureChain(rb->chain_, t, nullptr);
}

void PhysicsWorld::WriteBack(Rigidbody2D* rb, float x, float y, float angle) {
  if (x == rb->writtenX_ && y == rb->writtenY_ && angle == rb->writtenAngle_) return;
  rb->writtenX_ = x;
  rb->writtenY_ = y;
  rb->writtenAngle_ = angle;
  Transform* t = rb->transform();
  if (!t->parent()) {
    // Straight into the fields: the body is where the transform now says, so nothing need look
    // at this move (a write by game code still goes through the setters and is looked at).
    t->localPosition_.x = x;
    t->localPosition_.y = y;
    t->localRotation_ = angle * Mathf::Rad2Deg;
  } else {
    t->SetPosition({x, y, t->position().z});
    t->SetRotation(angle * Mathf::Rad2Deg);
  }
  if (!rb->chain_.empty() && rb->chain_[0].t == t) {
    auto& l = rb->chain_[0];
    l.px = t->localPosition().x;
    l.py = t->localPosition().y;
    l.rot = t->localRotation();
  } else {
    CaptureChain(rb->chain_, t, nullptr);
  }
}

// ---- colliders --------------------------------------------------------------------------

Rigidbody2D* PhysicsWorld::FindBody(const Collider2D* c) {
  for (GameObject* g = c->gameObject; g; g = g->parentObject()) {
    for (auto& comp : g->components()) {
      auto* rb = FastCast<Rigidbody2D>(comp.get());
      if (!rb || !rb->isActiveAndEnabled()) continue;
      // Its OnEnable may simply not have run yet (it comes later on the same object).
      if (!rb->body_ && !world_->IsLocked() && rb->world_ == nullptr) AddBody(rb);
      if (rb->body_ && rb->world_ == this) return rb;
    }
  }
  return nullptr;
}

void PhysicsWorld::Attach(Collider2D* c) {
  if (c->world_ && c->world_ != this) c->world_->Detach(c, false);
  if (c->worldIndex_ < 0) {
    c->world_ = this;
    c->worldIndex_ = static_cast<long>(colliders_.size());
    colliders_.push_back(c);
  }
  if (c->body_) return;
  if (world_->IsLocked()) {
    MarkDirty(c);
    return;
  }
  Resolve(c);
}

void PhysicsWorld::MarkDirty(Collider2D* c) {
  if (c->dirty_ || c->worldIndex_ < 0) return;
  c->dirty_ = true;
  dirty_.push_back(c);
}

void PhysicsWorld::Resolve(Collider2D* c) {
  if (world_->IsLocked()) {
    MarkDirty(c);
    return;
  }
  bool had = c->body_ != nullptr;
  Rigidbody2D* rb = FindBody(c);
  if (!had && c->body_) return;  // a body made on the way already took it
  if (c->body_ && rb == c->rb_ && (rb || c->ownsBody_)) {
    RebuildShapes(c);
    return;
  }
  if (c->body_) DropShapes(c);
  if (rb) {
    c->rb_ = rb;
    c->body_ = rb->body_;
    c->ownsBody_ = false;
    rb->colliders_.push_back(c);
  } else {
    Transform* t = c->transform();
    Transform::Affine m = t->WorldMatrix();
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position = {m.tx, m.ty};
    bd.angle = t->rotation() * Mathf::Deg2Rad;
    c->body_ = world_->CreateBody(&bd);
    c->ownsBody_ = true;
    c->rb_ = nullptr;
  }
  BuildShapes(c);
  if (rb) UpdateMass(rb);
}

Transform::Affine PhysicsWorld::BodySpace(const Collider2D* c, const Transform::Affine& world) const {
  Transform::Affine pose;
  if (c->rb_) {
    const Transform* bt = c->rb_->transform();
    Transform::Affine bm = bt->WorldMatrix();
    pose = Pose(bm.tx, bm.ty, bt->rotation() * Mathf::Deg2Rad);
  } else {
    pose = Pose(world.tx, world.ty, c->transform()->rotation() * Mathf::Deg2Rad);
  }
  return pose.Inverse() * world;
}

void PhysicsWorld::BuildShapes(Collider2D* c) {
  Transform* t = c->transform();
  const Transform* stop = c->rb_ ? c->rb_->transform() : nullptr;
  Transform::Affine m = BodySpace(c, t->WorldMatrix());
  c->shapeMatrix_ = m;
  CaptureChain(c->chain_, t, stop);
  c->chainFrom_ = t;
  c->chainStop_ = stop;
  c->bodyScale_ = c->rb_ ? ScaleProduct(stop) : Vector2{1, 1};
  c->CaptureShape();
  c->appliedTrigger_ = c->isTrigger_;
  c->appliedFriction_ = c->friction_;
  c->appliedBounciness_ = c->bounciness_;
  // One list for every build: a box or circle (nearly every shape of a course) refills the
  // piece left in it instead of allocating a new one.
  static std::vector<ShapePiece> pieces;
  if (!c->BuildPieces(m, pieces)) return;
  for (const ShapePiece& piece : pieces) {
    b2FixtureDef fd;
    fd.density = 0;  // the body's mass is set once all shapes are in
    fd.friction = std::max(0.f, c->friction_);
    fd.restitution = std::max(0.f, c->bounciness_);
    fd.isSensor = c->isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    b2CircleShape circle;
    b2PolygonShape poly;
    b2EdgeShape edge;
    if (piece.kind == ShapePiece::Circle) {
      if (!(piece.radius > 0) || !std::isfinite(piece.radius)) continue;
      circle.m_p = B(piece.center);
      circle.m_radius = piece.radius;
      fd.shape = &circle;
    } else if (piece.kind == ShapePiece::Polygon) {
      b2Vec2 v[b2_maxPolygonVertices];
      int n = 0;
      if (!CleanConvex(piece.points, piece.points.size(), v, n)) continue;
      poly.Set(v, n);
      if (piece.radius > 0) poly.m_radius = piece.radius;
      fd.shape = &poly;
    } else {
      if (piece.points.size() != 2) continue;
      b2Vec2 a = B(piece.points[0]), b = B(piece.points[1]);
      if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue;
      edge.SetTwoSided(a, b);
      if (piece.radius > 0) edge.m_radius = piece.radius;
      fd.shape = &edge;
    }
    c->fixtures_.push_back(c->body_->CreateFixture(&fd));
  }
  if (c->fixtures_.empty())
    Log::Error("Collider2D on " + c->gameObject->name + ": shape is degenerate; it collides with nothing");
}

void PhysicsWorld::RebuildShapes(Collider2D* c) {
  if (!c->body_) return;
  for (b2Fixture* f : c->fixtures_) DestroyFixtureNow(c->body_, f);
  c->fixtures_.clear();
  if (c->ownsBody_) {
    Transform* t = c->transform();
    Transform::Affine m = t->WorldMatrix();
    c->body_->SetTransform({m.tx, m.ty}, t->rotation() * Mathf::Deg2Rad);
  }
  BuildShapes(c);
  if (c->rb_) UpdateMass(c->rb_);
}

void PhysicsWorld::DropShapes(Collider2D* c) {
  if (c->body_) {
    for (b2Fixture* f : c->fixtures_) DestroyFixtureNow(c->body_, f);
    if (c->ownsBody_) DestroyBodyNow(c->body_);
  }
  c->fixtures_.clear();
  if (Rigidbody2D* rb = c->rb_) {
    auto& list = rb->colliders_;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    if (rb->body_) UpdateMass(rb);
  }
  c->body_ = nullptr;
  c->rb_ = nullptr;
  c->ownsBody_ = false;
}

void PhysicsWorld::DestroyFixtureNow(b2Body* body, b2Fixture* f) {
  if (world_->IsLocked()) {
    // Box2D cannot take it now; it must not name the collider any more.
    f->GetUserData().pointer = 0;
    doomedFixtures_.emplace_back(body, f);
    return;
  }
  body->DestroyFixture(f);
}

void PhysicsWorld::DestroyBodyNow(b2Body* body) {
  if (world_->IsLocked()) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
    doomedBodies_.push_back(body);
    return;
  }
  world_->DestroyBody(body);
}

void PhysicsWorld::FlushDoomed() {
  for (auto& [body, f] : doomedFixtures_) {
    bool bodyDoomed = std::find(doomedBodies_.begin(), doomedBodies_.end(), body) != doomedBodies_.end();
    if (!bodyDoomed) body->DestroyFixture(f);
  }
  doomedFixtures_.clear();
  for (b2Body* b : doomedBodies_) world_->DestroyBody(b);
  doomedBodies_.clear();
  auto later = std::move(deferredBodies_);
  deferredBodies_.clear();
  for (auto& r : later)
    if (r && r->isActiveAndEnabled() && r->world_ == nullptr) AddBody(r.get());
}

void PhysicsWorld::Detach(Collider2D* c, bool notify) {
  if (c->world_ != this) return;
  std::vector<ExitNote> notes;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    if (p.col[0] != c && p.col[1] != c) {
      ++it;
      continue;
    }
    for (int s = 0; s < 2; ++s)
      if (p.sideEntered[s]) notes.push_back({p.col[s], p.col[1 - s], p.trigger, s == 0 ? p.relVel : -p.relVel});
    it = pairs_.erase(it);
  }
  // Exits already found this step but not yet told: tell them while both still exist.
  for (auto& e : events_) {
    if (e.kind != Kind::Exit || (e.col[0].get() != c && e.col[1].get() != c)) continue;
    for (int s = 0; s < 2; ++s)
      if (e.pending[s]) {
        e.pending[s] = false;
        notes.push_back({e.col[s], e.col[1 - s], e.trigger, s == 0 ? e.relVel : -e.relVel});
      }
  }
  ++detachEpoch_;
  DropShapes(c);
  if (c->dirty_) {
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), c), dirty_.end());
    c->dirty_ = false;
  }
  if (c->changed_) {
    changed_.erase(std::remove(changed_.begin(), changed_.end(), c), changed_.end());
    c->changed_ = false;
  }
  long idx = c->worldIndex_;
  if (idx >= 0 && static_cast<size_t>(idx) < colliders_.size() && colliders_[static_cast<size_t>(idx)] == c) {
    colliders_[static_cast<size_t>(idx)] = colliders_.back();
    colliders_[static_cast<size_t>(idx)]->worldIndex_ = idx;
    colliders_.pop_back();
  }
  c->worldIndex_ = -1;
  c->world_ = nullptr;
  // A scene being unloaded (no longer the active one) gets no callbacks.
  if (notify && !notes.empty() && scene_ == Scene::Active()) DeliverExits(notes);
}

bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
  if (!a || !b) return false;
  PairKey k = a->serial() < b->serial() ? PairKey{a->serial(), b->serial()} : PairKey{b->serial(), a->serial()};
  auto it = pairs_.find(k);
  return it != pairs_.end() && !it->second.contacts.empty();
}

void PhysicsWorld::ApplyFixtureSettings(Collider2D* c) {
  bool trig = c->isTrigger_ != c->appliedTrigger_;
  for (b2Fixture* f : c->fixtures_) {
    if (trig) f->SetSensor(c->isTrigger_);
    f->SetFriction(std::max(0.f, c->friction_));
    f->SetRestitution(std::max(0.f, c->bounciness_));
  }
  // Contacts mix these when they start; refresh the live ones.
  if (c->body_)
    for (b2ContactEdge* ce = c->body_->GetContactList(); ce; ce = ce->next) {
      b2Contact* k = ce->contact;
      if (ColliderOf(k->GetFixtureA()) == c || ColliderOf(k->GetFixtureB()) == c) {
        k->ResetFriction();
        k->ResetRestitution();
      }
    }
  c->appliedTrigger_ = c->isTrigger_;
  c->appliedFriction_ = c->friction_;
  c->appliedBounciness_ = c->bounciness_;
  if (trig && c->rb_) UpdateMass(c->rb_);
}

void PhysicsWorld::CheckCollider(Collider2D* c) {
  const Transform* stop = c->rb_ ? c->rb_->transform() : nullptr;
  ChainState st = CompareChain(c->chain_, c->transform(), stop);
  if (st == ChainState::Same && c->rb_ && ScaleProduct(stop) != c->bodyScale_) st = ChainState::Moved;
  if (st == ChainState::Restructured) {
    Resolve(c);  // maybe another body now; same one: shapes rebuilt
    return;
  }
  if (st == ChainState::Moved) {
    Transform* t = c->transform();
    Transform::Affine wm = t->WorldMatrix();
    Transform::Affine m = BodySpace(c, wm);
    if (!Near(m, c->shapeMatrix_) || c->ShapeChanged()) {
      RebuildShapes(c);
      return;
    }
    if (c->ownsBody_) {
      b2Vec2 p{wm.tx, wm.ty};
      float a = t->rotation() * Mathf::Deg2Rad;
      if (p != c->body_->GetPosition() || a != c->body_->GetAngle()) c->body_->SetTransform(p, a);
    }
    CaptureChain(c->chain_, t, stop);
    c->chainFrom_ = t;
    c->chainStop_ = stop;
    c->bodyScale_ = c->rb_ ? ScaleProduct(stop) : Vector2{1, 1};
  } else if (c->ShapeChanged()) {
    RebuildShapes(c);
    return;
  }
  if (c->isTrigger_ != c->appliedTrigger_ || c->friction_ != c->appliedFriction_ ||
      c->bounciness_ != c->appliedBounciness_)
    ApplyFixtureSettings(c);
}

// ---- stepping ---------------------------------------------------------------------------

void PhysicsWorld::Sync() {
  if (world_->IsLocked()) return;
  if (!dirty_.empty()) {
    auto list = std::move(dirty_);
    dirty_.clear();
    for (Collider2D* c : list) {
      if (!c->dirty_ || c->world_ != this) continue;
      c->dirty_ = false;
      if (c->isActiveAndEnabled()) Resolve(c);
    }
  }
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D* rb = bodies_[i];
    ApplySettings(rb);
    if (CompareChain(rb->chain_, rb->transform(), nullptr) != ChainState::Same) Teleport(rb);
  }
  // Colliders whose fields were written, then whatever sits at or below a moved transform:
  // nothing else can have changed, so nothing else is looked at.
  if (!changed_.empty()) {
    auto list = std::move(changed_);
    changed_.clear();
    for (Collider2D* c : list) {
      c->changed_ = false;
      if (c->world_ == this && c->body_ && !c->dirty_) CheckCollider(c);
    }
  }
  Transform::TakeMoved(moved_);
  for (Transform* t : moved_) {
    Scene* s = t->gameObject ? t->gameObject->scene() : nullptr;
    PhysicsWorld* w = s == scene_ ? this : Find(s);
    if (!w) continue;
    if (w->world_->IsLocked())
      t->NoteMoved();  // that world is mid-step; it looks on its next sync
    else
      w->CheckTree(t);
  }
}

void PhysicsWorld::CheckTree(Transform* top) {
  walk_.clear();
  walk_.push_back(top);
  while (!walk_.empty()) {
    Transform* t = walk_.back();
    walk_.pop_back();
    if (GameObject* g = t->gameObject)
      for (auto& comp : g->components())
        if (auto* c = FastCast<Collider2D>(comp.get()))
          if (c->world_ == this && c->body_ && !c->dirty_) CheckCollider(c);
    for (Transform* child : t->children()) walk_.push_back(child);
  }
}

void PhysicsWorld::MarkChanged(Collider2D* c) {
  if (c->changed_ || c->worldIndex_ < 0) return;
  c->changed_ = true;
  changed_.push_back(c);
}

void PhysicsWorld::PreStep(float dt) {
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    if (rb->hasMove_) {
      rb->savedVelocity_ = V(b->GetLinearVelocity());
      b->SetLinearVelocity(B((rb->moveTarget_ - V(b->GetPosition())) / dt));
      b->SetAwake(true);
    }
    if (rb->hasMoveRotation_) {
      rb->savedAngularVelocity_ = b->GetAngularVelocity();
      b->SetAngularVelocity((rb->moveRotationTarget_ * Mathf::Deg2Rad - b->GetAngle()) / dt);
      b->SetAwake(true);
    }
    if (rb->freezePositionX || rb->freezePositionY) {
      rb->frozenAt_ = V(b->GetPosition());
      b2Vec2 v = b->GetLinearVelocity();
      if (rb->freezePositionX) v.x = 0;
      if (rb->freezePositionY) v.y = 0;
      b->SetLinearVelocity(v);
    }
  }
}

void PhysicsWorld::PostStep() {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D* rb = bodies_[i];
    b2Body* b = rb->body_;
    if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    bool place = false;
    if (rb->hasMove_) {
      p = B(rb->moveTarget_);
      b->SetLinearVelocity(B(rb->savedVelocity_));
      rb->hasMove_ = false;
      place = true;
    }
    if (rb->hasMoveRotation_) {
      a = rb->moveRotationTarget_ * Mathf::Deg2Rad;
      b->SetAngularVelocity(rb->savedAngularVelocity_);
      rb->hasMoveRotation_ = false;
      place = true;
    }
    if (rb->freezePositionX || rb->freezePositionY) {
      if (rb->freezePositionX && p.x != rb->frozenAt_.x) {
        p.x = rb->frozenAt_.x;
        place = true;
      }
      if (rb->freezePositionY && p.y != rb->frozenAt_.y) {
        p.y = rb->frozenAt_.y;
        place = true;
      }
      b2Vec2 v = b->GetLinearVelocity();
      if (rb->freezePositionX) v.x = 0;
      if (rb->freezePositionY) v.y = 0;
      b->SetLinearVelocity(v);
    }
    if (place) b->SetTransform(p, a);
    WriteBack(rb, p.x, p.y, a);
  }
}

void PhysicsWorld::Step(float dt) {
  if (busy()) {
    Log::Error("Physics2D: a step was asked for from inside a step or a contact callback; ignored");
    return;
  }
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Sync();
  PreStep(dt);
  world_->SetGravity(B(Physics2D::gravity));
  stepping_ = true;
  ++stepIndex_;
  world_->Step(dt, std::max(1, Physics2D::velocityIterations), std::max(1, Physics2D::positionIterations));
  stepping_ = false;
  FlushDoomed();
  PostStep();
  Deliver();
}
// ---- Physics2D --------------------------------------------------------------------------

void Physics2D::Simulate(float dt) {
  Scene* s = Scene::Active();
  if (!s) return;
  PhysicsWorld* w = PhysicsWorld::Find(s);
  if (!w && gRescan) {
    w = PhysicsWorld::For(s);
    w->Rescan();
    gRescan = false;
  }
  if (w) w->Step(dt);
}

void Physics2D::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::ForActive()) w->Sync();
}

void Physics2D::Reset() {
  if (PhysicsWorld::AnyBusy()) {
    Log::Error("Physics2D::Reset from inside a step or a contact callback; ignored");
    return;
  }
  PhysicsWorld::DestroyAll();
  gravity = kDefaultGravity;
  velocityIterations = 8;
  positionIterations = 3;
  queriesHitTriggers = true;
  autoSimulation = true;
}

int Physics2D::bodyCount() {
  PhysicsWorld* w = PhysicsWorld::ForActive();
  return w ? w->bodyCount() : 0;
}

long long Physics2D::stepCount() {
  PhysicsWorld* w = PhysicsWorld::ForActive();
  return w ? w->steps() : 0;
}

}  // namespace zorbly
