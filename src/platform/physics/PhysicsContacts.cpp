// Contacts: what Box2D reports during a step, gathered per pair of colliders and delivered after
// it as enter/stay/exit calls to the components of both sides.
#include <box2d/box2d.h>

#include <algorithm>

#include "platform/io/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsBox2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Scene.h"

namespace zorbly {

using physics::ColliderOf;
using physics::V;

// ---- contacts ---------------------------------------------------------------------------

PhysicsWorld::Pair* PhysicsWorld::FindPair(b2Contact* c, int* sideOfA) {
  Collider2D* a = ColliderOf(c->GetFixtureA());
  Collider2D* b = ColliderOf(c->GetFixtureB());
  if (!a || !b || a == b) return nullptr;
  bool aFirst = a->serial() < b->serial();
  PairKey k = aFirst ? PairKey{a->serial(), b->serial()} : PairKey{b->serial(), a->serial()};
  auto it = pairs_.find(k);
  if (sideOfA) *sideOfA = aFirst ? 0 : 1;
  return it == pairs_.end() ? nullptr : &it->second;
}

Vector2 PhysicsWorld::RelativeVelocity(b2Contact* c, int sideOfA) const {
  b2Body* ba = c->GetFixtureA()->GetBody();
  b2Body* bb = c->GetFixtureB()->GetBody();
  b2Vec2 va = ba->GetLinearVelocity(), vb = bb->GetLinearVelocity();
  if (c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    va = ba->GetLinearVelocityFromWorldPoint(wm.points[0]);
    vb = bb->GetLinearVelocityFromWorldPoint(wm.points[0]);
  }
  // col[1] relative to col[0]
  b2Vec2 rel = sideOfA == 0 ? vb - va : va - vb;
  return V(rel);
}

void PhysicsWorld::OnBegin(b2Contact* c) {
  Collider2D* a = ColliderOf(c->GetFixtureA());
  Collider2D* b = ColliderOf(c->GetFixtureB());
  if (!a || !b || a == b) return;
  bool aFirst = a->serial() < b->serial();
  PairKey k = aFirst ? PairKey{a->serial(), b->serial()} : PairKey{b->serial(), a->serial()};
  Pair& p = pairs_[k];
  if (!p.col[0]) {
    p.col[0] = aFirst ? a : b;
    p.col[1] = aFirst ? b : a;
  }
  p.contacts.push_back(c);
  if (p.contacts.size() == 1) {
    p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.relVel = RelativeVelocity(c, aFirst ? 0 : 1);
    p.relVelStep = stepIndex_;
  }
}

void PhysicsWorld::OnEnd(b2Contact* c) {
  Pair* p = FindPair(c, nullptr);
  if (!p) return;
  auto& v = p->contacts;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

void PhysicsWorld::OnPreSolve(b2Contact* c) {
  int side = 0;
  Pair* p = FindPair(c, &side);
  if (!p || p->relVelStep == stepIndex_) return;
  p->relVelStep = stepIndex_;
  p->relVel = RelativeVelocity(c, side);
}

void PhysicsWorld::Deliver() {
  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    if (!p.contacts.empty()) {
      Event e;
      e.kind = p.announced ? Kind::Stay : Kind::Enter;
      e.key = it->first;
      e.trigger = p.trigger;
      p.announced = true;
      events_.push_back(std::move(e));
      ++it;
      continue;
    }
    if (p.sideEntered[0] || p.sideEntered[1]) {
      Event e;
      e.kind = Kind::Exit;
      e.key = it->first;
      e.trigger = p.trigger;
      e.col[0] = p.col[0];
      e.col[1] = p.col[1];
      e.pending[0] = p.sideEntered[0];
      e.pending[1] = p.sideEntered[1];
      e.relVel = p.relVel;
      events_.push_back(std::move(e));
    }
    it = pairs_.erase(it);
  }
  if (events_.empty()) return;
  ++delivering_;
  // Callbacks never add events (a step cannot run inside them), so indices stay valid.
  for (size_t i = 0; i < events_.size(); ++i) DeliverEvent(events_[i]);
  --delivering_;
  events_.clear();
}

void PhysicsWorld::DeliverEvent(Event& e) {
  if (e.kind == Kind::Exit) {
    for (int s = 0; s < 2; ++s) {
      if (!e.pending[s]) continue;
      e.pending[s] = false;
      Collider2D* self = e.col[s].get();
      Collider2D* other = e.col[1 - s].get();
      if (self && other) CallSide(Kind::Exit, e.trigger, self, other, s == 0 ? e.relVel : -e.relVel, nullptr);
    }
    return;
  }
  for (int s = 0; s < 2; ++s) {
    auto it = pairs_.find(e.key);
    if (it == pairs_.end()) return;
    Pair& p = it->second;
    if (e.kind == Kind::Enter) {
      if (p.sideEntered[s]) continue;
      p.sideEntered[s] = true;
    } else if (!p.sideEntered[s]) {
      continue;
    }
    CallSide(e.kind, e.trigger, p.col[s], p.col[1 - s], s == 0 ? p.relVel : -p.relVel, &e.key);
  }
}

void PhysicsWorld::DeliverExits(std::vector<ExitNote>& notes) {
  ++delivering_;
  for (auto& n : notes) {
    Collider2D* self = n.self.get();
    Collider2D* other = n.other.get();
    if (self && other) CallSide(Kind::Exit, n.trigger, self, other, n.relVel, nullptr);
  }
  --delivering_;
}

void PhysicsWorld::FillCollision(Collision2D& out, Collider2D* self, Collider2D* other, Vector2 relVel,
                                 const PairKey* key) {
  out.gameObject = other->gameObject;
  out.collider = other;
  out.otherCollider = self;
  out.rigidbody = other->attachedRigidbody();
  out.otherRigidbody = self->attachedRigidbody();
  out.transform = other->transform();
  out.relativeVelocity = relVel;
  out.contacts.clear();
  if (!key) return;
  auto it = pairs_.find(*key);
  if (it == pairs_.end()) return;
  for (b2Contact* k : it->second.contacts) {
    if (!k->IsTouching()) continue;
    int n = k->GetManifold()->pointCount;
    if (n <= 0) continue;
    b2WorldManifold wm;
    k->GetWorldManifold(&wm);
    // Box2D's normal points from A to B; ours toward the receiver.
    bool selfIsA = ColliderOf(k->GetFixtureA()) == self;
    Vector2 normal = selfIsA ? -V(wm.normal) : V(wm.normal);
    for (int i = 0; i < n; ++i) out.contacts.push_back({V(wm.points[i]), normal, wm.separations[i]});
  }
}

void PhysicsWorld::CallSide(Kind kind, bool trigger, Collider2D* self, Collider2D* other, Vector2 relVel,
                            const PairKey* key) {
  GameObject* objs[2] = {self->gameObject, self->attachedRigidbody() ? self->attachedRigidbody()->gameObject : nullptr};
  if (objs[1] == objs[0]) objs[1] = nullptr;
  Ref<GameObject> refs[2] = {objs[0], objs[1]};
  Ref<Collider2D> selfRef(self), otherRef(other);
  PairKey k = key ? *key : PairKey{};
  auto stillValid = [&] {
    if (!selfRef || !otherRef) return false;
    return !key || pairs_.count(k) > 0;
  };
  Collision2D collision;
  unsigned long long epoch = detachEpoch_, filledAt = ~0ull;
  static constexpr unsigned kWants[2][3] = {{kCallCollisionEnter, kCallCollisionStay, kCallCollisionExit},
                                             {kCallTriggerEnter, kCallTriggerStay, kCallTriggerExit}};
  const unsigned wants = kWants[trigger ? 1 : 0][static_cast<int>(kind)];
  for (int o = 0; o < 2; ++o) {
    if (!objs[o]) continue;
    for (size_t ci = 0;; ++ci) {
      if (epoch != detachEpoch_) {
        if (!stillValid()) return;
        epoch = detachEpoch_;
      }
      if (!refs[o]) break;
      const auto& list = refs[o]->components();
      if (ci >= list.size()) break;
      Component* c = list[ci].get();
      // Types that do not take this call are passed over (and the contact points not filled in
      // for them); a component of no known type is called.
      if (c->type() && !(c->type()->callMask & wants)) continue;
      if (!c->isActiveAndEnabled()) continue;
      if (trigger) {
        switch (kind) {
          case Kind::Enter: c->OnTriggerEnter2D(other); break;
          case Kind::Stay: c->OnTriggerStay2D(other); break;
          case Kind::Exit: c->OnTriggerExit2D(other); break;
        }
      } else {
        if (filledAt != detachEpoch_) {
          FillCollision(collision, self, other, relVel, key);
          filledAt = detachEpoch_;
        }
        switch (kind) {
          case Kind::Enter: c->OnCollisionEnter2D(collision); break;
          case Kind::Stay: c->OnCollisionStay2D(collision); break;
          case Kind::Exit: c->OnCollisionExit2D(collision); break;
        }
      }
    }
  }
}

}  // namespace zorbly
