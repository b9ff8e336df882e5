// Queries: points, circles and rays against a scene's colliders, and the Physics2D calls over them.
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsBox2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace zorbly {

// ---- queries ----------------------------------------------------------------------------

namespace {

using physics::B;
using physics::ColliderOf;
using physics::V;

bool LayerPasses(const Collider2D* c, int mask) {
  int layer = c->gameObject ? c->gameObject->layer : 0;
  if (layer < 0 || layer > 31) return mask == Physics2D::kAllLayers;
  return (static_cast<unsigned>(mask) >> layer) & 1u;
}

bool Accept(const b2Fixture* f, int layerMask) {
  Collider2D* c = ColliderOf(f);
  if (!c) return false;
  if (f->IsSensor() && !Physics2D::queriesHitTriggers) return false;
  return LayerPasses(c, layerMask);
}

void SortUnique(std::vector<Collider2D*>& v) {
  std::sort(v.begin(), v.end(), [](const Collider2D* a, const Collider2D* b) { return a->serial() < b->serial(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

struct AabbCollect : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    return true;
  }
};
}  // namespace

void PhysicsWorld::QueryPoint(Vector2 p, int layerMask, std::vector<Collider2D*>& out) {
  Sync();
  AabbCollect q;
  b2AABB box;
  box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
  box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
  world_->QueryAABB(&q, box);
  for (b2Fixture* f : q.found)
    if (Accept(f, layerMask) && f->TestPoint(B(p))) out.push_back(ColliderOf(f));
  SortUnique(out);
}

void PhysicsWorld::QueryCircle(Vector2 c, float r, int layerMask, std::vector<Collider2D*>& out) {
  if (!(r >= 0) || !std::isfinite(r)) return;
  Sync();
  b2CircleShape circle;
  circle.m_p = {0, 0};
  circle.m_radius = std::max(r, 1e-6f);
  b2Transform at(B(c), b2Rot(0));
  AabbCollect q;
  b2AABB box;
  box.lowerBound = {c.x - r, c.y - r};
  box.upperBound = {c.x + r, c.y + r};
  world_->QueryAABB(&q, box);
  for (b2Fixture* f : q.found)
    if (Accept(f, layerMask) && b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
      out.push_back(ColliderOf(f));
  SortUnique(out);
}

void PhysicsWorld::QueryRay(Vector2 origin, Vector2 dir, float distance, int layerMask, bool all,
                            std::vector<RaycastHit2D>& out) {
  Vector2 d = dir.normalized();
  if (d.sqrMagnitude() == 0 || !(distance > 0)) return;
  float len = std::isfinite(distance) ? distance : 1e6f;
  Sync();
  struct Cast : b2RayCastCallback {
    int mask;
    bool all;
    std::vector<std::pair<b2Fixture*, RaycastHit2D>> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      if (!Accept(f, mask)) return -1;
      RaycastHit2D h;
      h.collider = ColliderOf(f);
      h.point = V(p);
      h.normal = V(n);
      h.fraction = fraction;
      hits.emplace_back(f, h);
      return all ? 1.0f : fraction;
    }
  } cast;
  cast.mask = layerMask;
  cast.all = all;
  world_->RayCast(&cast, B(origin), B(origin + d * len));
  std::vector<RaycastHit2D> hits;
  for (auto& [f, h] : cast.hits) {
    h.distance = h.fraction * len;
    h.rigidbody = h.collider->attachedRigidbody();
    h.transform = h.collider->transform();
    hits.push_back(h);
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->serial() < b.collider->serial();
  });
  if (all) {
    // One hit per collider: its nearest.
    for (auto& h : hits) {
      bool seen = false;
      for (auto& o : out) seen |= o.collider == h.collider;
      if (!seen) out.push_back(h);
    }
  } else if (!hits.empty()) {
    out.push_back(hits.front());
  }
}

// ---- Physics2D --------------------------------------------------------------------------

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  auto all = OverlapPointAll(point, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  std::vector<Collider2D*> out;
  if (PhysicsWorld* w = PhysicsWorld::ForActive()) w->QueryPoint(point, layerMask, out);
  return out;
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, int layerMask) {
  auto all = OverlapCircleAll(center, radius, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
  std::vector<Collider2D*> out;
  if (PhysicsWorld* w = PhysicsWorld::ForActive()) w->QueryCircle(center, radius, layerMask, out);
  return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> out;
  if (PhysicsWorld* w = PhysicsWorld::ForActive()) w->QueryRay(origin, direction, distance, layerMask, false, out);
  return out.empty() ? RaycastHit2D{} : out.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> out;
  if (PhysicsWorld* w = PhysicsWorld::ForActive()) w->QueryRay(origin, direction, distance, layerMask, true, out);
  return out;
}

}  // namespace zorbly
