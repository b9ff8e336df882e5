#pragma once
// Inside the physics layer: one Box2D world per scene, the bookkeeping that ties bodies and
// shapes to components, and contact tracking. Not for game code (use Physics2D.h).
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/Physics2D.h"
#include "platform/scene/GameObject.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace zorbly {

class Collider2D;
class Rigidbody2D;
class Scene;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene* s);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Find(const Scene* s);
  static PhysicsWorld* For(Scene* s);  // found or made; hooks the frame loop
  static PhysicsWorld* ForActive();    // the active scene's, if it has one
  static void DestroyAll();
  static bool AnyBusy();
  static void FrameStep();             // EnginePhase::PhysicsStep

  Scene* scene() const { return scene_; }
  b2World* world() const { return world_.get(); }
  bool busy() const { return stepping_ || delivering_ > 0; }
  bool empty() const { return bodies_.empty() && colliders_.empty(); }
  long long steps() const { return stepIndex_; }
  int bodyCount() const;

  // Rigid bodies: a body is made on enable and its shapes move in; on disable its shapes go
  // to whatever holds them next (resolved before the next step).
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void ApplySettings(Rigidbody2D* rb);
  void UpdateMass(Rigidbody2D* rb);
  void Teleport(Rigidbody2D* rb);  // body to the transform's pose
  void WriteBack(Rigidbody2D* rb, float x, float y, float angle);

  // Colliders: attach on enable, detach (ending their contacts) on disable.
  void Attach(Collider2D* c);
  void Detach(Collider2D* c, bool notify);
  void MarkChanged(Collider2D* c);  // a setting or the shape changed
  bool IsTouching(const Collider2D* a, const Collider2D* b) const;

  void Sync();  // code-side changes to Box2D
  void Step(float dt);
  void Rescan();  // picks up live components not in the world (after Reset)

  // Queries.
  void QueryPoint(Vector2 p, int layerMask, std::vector<Collider2D*>& out);
  void QueryCircle(Vector2 c, float r, int layerMask, std::vector<Collider2D*>& out);
  void QueryRay(Vector2 origin, Vector2 dir, float distance, int layerMask, bool all, std::vector<RaycastHit2D>& out);

  // Contact listener entry points.
  void OnBegin(b2Contact* c);
  void OnEnd(b2Contact* c);
  void OnPreSolve(b2Contact* c);

 private:
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct Pair {
    Collider2D* col[2] = {nullptr, nullptr};  // col[0] was created first
    std::vector<b2Contact*> contacts;         // touching Box2D contacts between the two
    bool announced = false;                   // an Enter was issued
    bool sideEntered[2] = {false, false};     // that side was told Enter
    bool trigger = false;
    Vector2 relVel;  // col[1]'s velocity relative to col[0]'s, before the solve
    long long relVelStep = -1;
  };
  enum class Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    PairKey key;
    bool trigger = false;
    // Exits only: the pair is gone by then.
    Ref<Collider2D> col[2];
    bool pending[2] = {false, false};
    Vector2 relVel;
  };
  struct ExitNote {
    Ref<Collider2D> self, other;
    bool trigger;
    Vector2 relVel;
  };

  void Resolve(Collider2D* c);        // attach to the right body and build the shapes
  void DropShapes(Collider2D* c);     // shapes and own body go; contacts records stay
  void BuildShapes(Collider2D* c);
  void RebuildShapes(Collider2D* c);
  void ApplyFixtureSettings(Collider2D* c);
  void CheckCollider(Collider2D* c);
  void CheckTree(Transform* top);  // the colliders at and below a moved transform
  Rigidbody2D* FindBody(const Collider2D* c);
  Transform::Affine BodySpace(const Collider2D* c, const Transform::Affine& world) const;
  void MarkDirty(Collider2D* c);
  void DestroyFixtureNow(b2Body* body, b2Fixture* f);
  void DestroyBodyNow(b2Body* body);
  void FlushDoomed();
  void PreStep(float dt);
  void PostStep();
  void Deliver();
  void DeliverEvent(Event& e);
  void DeliverExits(std::vector<ExitNote>& notes);
  // Calls one side's receivers; stops when the pair (or a collider) goes away meanwhile.
  void CallSide(Kind kind, bool trigger, Collider2D* self, Collider2D* other, Vector2 relVel, const PairKey* key);
  void FillCollision(Collision2D& out, Collider2D* self, Collider2D* other, Vector2 relVel, const PairKey* key);
  Pair* FindPair(b2Contact* c, int* sideOfA);
  Vector2 RelativeVelocity(b2Contact* c, int sideOfA) const;
  void Forget();  // clears every component's pointers into this world

  Scene* scene_;
  std::unique_ptr<b2World> world_;
  struct Listener;
  std::unique_ptr<Listener> listener_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<Collider2D*> dirty_;
  std::vector<Collider2D*> changed_;  // settings or shape written since the last step
  // Scratch lists of the sync, kept for their storage.
  std::vector<Transform*> moved_, walk_;
  std::map<PairKey, Pair> pairs_;
  std::vector<Event> events_;
  // Box2D objects whose removal was asked for while the world was locked.
  std::vector<std::pair<b2Body*, b2Fixture*>> doomedFixtures_;
  std::vector<b2Body*> doomedBodies_;
  std::vector<Ref<Rigidbody2D>> deferredBodies_;
  bool stepping_ = false;
  int delivering_ = 0;
  long long stepIndex_ = 0;
  unsigned long long detachEpoch_ = 0;  // bumped whenever contacts are dropped
};

}  // namespace zorbly
