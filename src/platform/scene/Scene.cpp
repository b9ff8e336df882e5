/*
 * Keeps objects and components in two index-addressed lists and drives them through the frame.
 * Destruction nulls slots instead of erasing them, so the phases can walk by index while callbacks
 * add or destroy things; Compact closes the gaps later. Copying first builds a whole tree while
 * suspended, then redirects its references, then wakes it. Routines sit in their own list:
 * StartRoutine runs the first stretch, ResumeRoutines continues whichever wait has been met, and
 * FlushDestroyed drops finished entries. Destroy only queues, and FlushDestroyed carries the
 * requests out through DestroyImmediate.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/io/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
// Not owned. The scene's destructor clears it, so it does not dangle once the active scene is
// gone.
Scene* gActive = nullptr;
// Slack in seconds for comparing accumulated times, so a wait is not held back one more frame by
// rounding. A wait until 2.0 counts as reached at 1.9999995.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Held through unique_ptr in routines_, so a pointer to an entry stays good when a routine starts
// another one and the vector grows.
struct Scene::RoutineEntry {
  unsigned long long id = 0;
  Component* owner = nullptr;
  // Its ptr goes null when the owner is gone; ResumeRoutines looks at this rather than following
  // owner.
  std::shared_ptr<ObjectHandle> alive;
  std::string name;
  // A plain handle that frees nothing by itself: whoever drops the entry must call destroy()
  // first. Empty means the routine has ended and the entry waits to be erased.
  Routine::Handle root{};
  // True while the coroutine is executing. Destroying a coroutine that is not suspended is
  // undefined behaviour, so a stop during this time only sets stopRequested.
  bool running = false;
  // Acted on after the current step returns, so a routine that stops itself still runs on to its
  // next co_await.
  bool stopRequested = false;
};

// Working tables of one Instantiate call: map leads from each original to its copy, pairs lists
// the copied components in the order their references are remapped and OnCloned runs.
struct Scene::CloneScratch {
  RemapMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
};

Scene::Scene(std::string name, bool isTemplate) : name_(std::move(name)), isTemplate_(isTemplate) {}

Scene::~Scene() {
  // Unloading: every live object gets its OnDisable/OnDestroy, then the routines go.
  for (auto* r : Roots()) DestroyImmediate(r);
  // Destroying the root is enough for nested routines too: the awaited Routine object lives in its
  // caller's frame, and its destructor destroys the inner one.
  for (auto& e : routines_)
    if (e->root) e->root.destroy();
  routines_.clear();
  delayed_.clear();
  if (gActive == this) gActive = nullptr;
}

Scene* Scene::Active() { return gActive; }
void Scene::SetActive(Scene* s) { gActive = s; }

// Takes in components the object already carried; those with an index are skipped, so a second
// call adds nothing twice.
void Scene::Register(GameObject* obj) {
  obj->scene_ = this;
  for (auto& c : obj->components_)
    if (c->listIndex_ < 0) Register(c.get());
}

void Scene::Register(Component* c) {
  // A negative index means not yet listed.
  if (c->listIndex_ >= 0) return;
  // The index is the slot push_back is about to fill. DestroyImmediate relies on it to find the
  // slot without a search, and Compact must keep it true.
  c->listIndex_ = static_cast<long>(components_.size());
  components_.push_back(c);
  startsPending_ = true;
}

// Takes ownership. It wakes nothing itself; CreateGameObject and Instantiate do that once the
// object is in place.
void Scene::Adopt(std::unique_ptr<GameObject> obj) {
  obj->listIndex_ = static_cast<long>(objects_.size());
  Register(obj.get());
  ++liveObjects_;
  objects_.push_back(std::move(obj));
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  Adopt(std::move(obj));
  if (parent) {
    raw->transform->SetParent(parent, false);
  } else {
    // A root has no parent to take its activation from, so it is switched on directly.
    raw->SetActiveInHierarchy(true);
  }
  return raw;
}

// Copies one object, then recurses into its children, filling map and pairs on the way. References
// still point at the originals when it returns, because a component may refer to an object copied
// later; Instantiate fixes them once map is complete.
GameObject* Scene::CloneTree(const GameObject& src, Transform* parent, RemapMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
  std::unique_ptr<GameObject> obj(new GameObject(src.name, src.components_.size()));
  GameObject* dst = obj.get();
  dst->tag = src.tag;
  dst->layer = src.layer;
  dst->activeSelf_ = src.activeSelf_;
  // The new object already has a transform; replace it when the source uses a subclass.
  const Transform* st = src.transform;
  std::unique_ptr<Component> t;
  // Stays null for a plain Transform or a type without a clone function; the transform the new
  // object came with is then kept and only given the pose.
  if (st->type_ && st->type_ != &ComponentTypeOf<Transform>::Get() && st->type_->clone) t = st->type_->clone(*st);
  if (t) {
    auto* tt = static_cast<Transform*>(t.get());
    tt->localPosition_ = st->localPosition_;  // the pose is the transform's own, reflected or not
    tt->localRotation_ = st->localRotation_;
    tt->localScale_ = st->localScale_;
    tt->gameObject = dst;
    // Slot 0 belongs to the transform, which is why the component loop below starts at 1. This
    // assignment frees the default transform, so dst->transform must be repointed right after.
    dst->components_[0] = std::move(t);
    dst->transform = tt;
  } else {
    dst->transform->SetLocalPosition(st->localPosition());
    dst->transform->SetLocalRotation(st->localRotation());
    dst->transform->SetLocalScale(st->localScale());
  }
  dst->transform->enabled_ = st->enabled_;
  map.Add(&src, dst);
  // The transform is mapped apart from its object, since a field may refer to either.
  map.Add(st, dst->transform);
  // Pairs in the order of a walk over the copy: each object's components, then its children.
  if (dst->transform->type_ == st->type_) pairs.emplace_back(st, dst->transform);
  dst->transform->children_.reserve(src.transform->children_.size());
  for (size_t i = 1; i < src.components_.size(); ++i) {
    const Component* sc = src.components_[i].get();
    std::unique_ptr<Component> c = sc->type_ && sc->type_->clone ? sc->type_->clone(*sc) : nullptr;
    if (!c) {
      // Only registered types list the fields a copy is made of.
      Log::Error("Instantiate: a component on " + src.name +
                 " is of a type never registered for scene data and cannot be copied; left out of the copy");
      continue;
    }
    c->gameObject = dst;
    c->type_ = sc->type_;
    c->enabled_ = sc->enabled_;
    map.Add(sc, c.get());
    pairs.emplace_back(sc, c.get());
    dst->components_.push_back(std::move(c));
  }
  // Adopted before the children are visited, so a parent comes ahead of its descendants in both
  // lists.
  Adopt(std::move(obj));
  if (parent) {
    // Linked directly instead of through SetParent: the local pose is already copied. The top
    // object gets a null parent here and is attached by Instantiate.
    dst->transform->parent_ = parent;
    parent->children_.push_back(dst->transform);
  }
  for (auto* child : src.transform->children_) CloneTree(*child->gameObject, dst->transform, map, pairs);
  return dst;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  // The look-up tables of the last copy are reused (a copy made from inside OnCloned gets
  // fresh ones): a layer copy has a few hundred entries, and tables that size are the
  // allocations that make the allocator sort its free lists.
  std::unique_ptr<CloneScratch> scratch = std::move(spareScratch_);
  if (!scratch) scratch = std::make_unique<CloneScratch>();
  RemapMap& map = scratch->map;
  auto& pairs = scratch->pairs;
  map.clear();
  pairs.clear();
  GameObject* root;
  {
    // Keeps the scene suspended until the closing brace, so no Awake sees a half-built tree or a
    // reference into the original.
    BuildScope build(*this);
    root = CloneTree(original, nullptr, map, pairs);
    if (parent) root->transform->SetParent(parent, worldPositionStays);
    // References that pointed inside the original now point inside the copy.
    for (auto& [src, dst] : pairs)
      if (dst->type_ && dst->type_->reflected) RemapReflectedRefs(*dst, map);
    // A separate pass after the remapping, so each OnCloned finds the references of the whole copy
    // already redirected, not just its own.
    for (auto& [src, dst] : pairs) dst->OnCloned(*src);
  }
  // Emptied before being stored, so no pointers to these objects linger in the spare tables.
  map.clear();
  pairs.clear();
  if (!spareScratch_) spareScratch_ = std::move(scratch);
  // Must come after the build scope has closed, as AwakeTree does nothing while the scene is
  // suspended.
  AwakeTree(root);
  return root;
}

// The position is applied after the copy has woken, so Awake and OnEnable run with the pose taken
// from the original.
GameObject* Scene::Instantiate(const GameObject& original, Vector3 position, Transform* parent) {
  GameObject* g = Instantiate(original, parent, false);
  g->transform->SetPosition(position);
  return g;
}

void Scene::AwakeTree(GameObject* root) {
  if (!root || suspended()) return;
  GameObject* p = root->parentObject();
  // Passes down the parent's state, not plain true: a copy placed under an inactive parent stays
  // asleep.
  root->SetActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

void Scene::AwakeAll() {
  for (auto* r : Roots()) AwakeTree(r);
}

void Scene::Destroy(GameObject* obj, float delaySeconds) {
  // A second request for the same object is ignored once it is queued. A delayed request does not
  // set the flag, so an earlier immediate Destroy still goes through.
  if (!obj || obj->destroyRequested_) return;
  if (delaySeconds > 0) {
    Ref<GameObject> ref(obj);
    // The call belongs to the object's transform, so it is cancelled if the object is destroyed
    // first. When due, it comes back here without a delay and joins the queue.
    AddDelayedCall(obj->transform, [this, ref] {
      if (ref) Destroy(ref.get());
    }, delaySeconds);
    return;
  }
  obj->destroyRequested_ = true;
  pendingDestroy_.emplace_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c) return;
  // An object cannot exist without its transform, so removing that removes the whole object.
  if (dynamic_cast<Transform*>(c)) {
    Destroy(c->gameObject);
    return;
  }
  pendingComponentDestroy_.emplace_back(c);
}

void Scene::DestroyImmediate(Component* c) {
  if (!c || !c->gameObject) return;
  if (dynamic_cast<Transform*>(c)) {
    DestroyImmediate(c->gameObject);
    return;
  }
  GameObject* g = c->gameObject;
  if (c->enabledCalled_) {
    // Cleared before the callback, so a nested call from OnDisable does not send OnDisable again.
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopAllRoutines(c);
  CancelDelayedCalls(c);
  auto& list = g->components_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == c) {
      if (c->listIndex_ >= 0 && static_cast<size_t>(c->listIndex_) < components_.size()) {
        // Nulled, not erased: a frame phase may be walking this list by index, and erasing would
        // shift a component into a slot already passed.
        components_[static_cast<size_t>(c->listIndex_)] = nullptr;
        needsCompaction_ = true;
        ++deadSlots_;
      }
      // Frees the component, so c must not be touched after this.
      list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  }
}

void Scene::DestroyImmediate(GameObject* obj) {
  // destroying_ stops a handler that destroys the same object again from starting over.
  if (!obj || obj->destroying_ || obj->scene_ != this) return;
  ++destroyDepth_;
  std::vector<GameObject*> tree;
  obj->VisitTree([&](const GameObject& g) {
    tree.push_back(const_cast<GameObject*>(&g));
    return true;
  });
  // Switch the whole tree off first (OnDisable, routines stop), then OnDestroy.
  if (obj->activeInHierarchy_) {
    GameObject* p = obj->parentObject();
    (void)p;
    obj->SetActiveInHierarchy(false);
  }
  // Set on the whole tree before any OnDestroy runs, so Find, Roots and the tag searches no longer
  // return these objects to the handlers.
  for (auto* g : tree) g->destroying_ = true;
  for (auto* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      // Indexed, with the size read on each pass, because a handler may add a component and so
      // reallocate the vector.
      Component* c = g->components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->awoken_) {
        // Cleared first, so OnDestroy is sent once. A component that never woke gets none.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  // Handlers may have added children; take the tree again before freeing it.
  tree.clear();
  obj->VisitTree([&](const GameObject& g) {
    tree.push_back(const_cast<GameObject*>(&g));
    return true;
  });
  // Detached from the surviving parent, which would otherwise keep a pointer to a freed child.
  if (Transform* p = obj->transform->parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj->transform), sib.end());
    obj->transform->parent_ = nullptr;
  }
  for (auto* g : tree) {
    for (auto& c : g->components_) {
      StopAllRoutines(c.get());
      CancelDelayedCalls(c.get());
      if (c->listIndex_ >= 0 && static_cast<size_t>(c->listIndex_) < components_.size() &&
          components_[static_cast<size_t>(c->listIndex_)] == c.get()) {
        components_[static_cast<size_t>(c->listIndex_)] = nullptr;
        ++deadSlots_;
      }
    }
  }
  // Free children before parents is not needed: the tree is freed as one.
  std::vector<std::unique_ptr<GameObject>> doomed;
  for (auto* g : tree) {
    auto idx = static_cast<size_t>(g->listIndex_);
    if (g->listIndex_ >= 0 && idx < objects_.size() && objects_[idx].get() == g) {
      // Ownership moves out first, so the slots in objects_ are already null when the destructors
      // run at doomed.clear().
      doomed.push_back(std::move(objects_[idx]));
      --liveObjects_;
    }
  }
  needsCompaction_ = true;
  doomed.clear();
  --destroyDepth_;
  // Destroying at once outside the frame (tools, clearing a course) would otherwise leave the
  // lists to grow with empty slots until the next end of frame; compacting is safe only while
  // no frame phase walks them.
  if (destroyDepth_ == 0 && walking_ == 0 && deadSlots_ >= kCompactAfter && deadSlots_ * 2 >= components_.size())
    Compact();
}

GameObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Covers "/" as well, which is empty once its slashes are stripped.
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  // "Root/Child/Grandchild" splits into "Root" and "Child/Grandchild". "Root/" leaves nothing over
  // and yields the root itself.
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& o : objects_) {
    if (!o || o->destroying_ || o->transform->parent_ || o->name != rootName) continue;
    if (rest.empty()) return o.get();
    // Without a match the search goes on, since several roots may share a name and a later one may
    // hold the rest of the path.
    if (Transform* t = o->transform->Find(rest)) return t->gameObject;
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  return out;
}

// Returns a separate list, so callers can wake or destroy the objects while going through it.
std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->transform->parent_ && !o->destroying_) out.push_back(o.get());
  return out;
}

// ---- frame phases ----------------------------------------------------------------------

void Scene::RunPendingStarts() {
  if (!startsPending_) return;
  startsPending_ = false;  // set again by whatever a Start adds, enables or activates
  // While a walk is open, DestroyImmediate does not compact, so indices stay put and a destroyed
  // component just reads as null.
  WalkScope walk(*this);
  // Fixed before the loop. With 5 components, a sixth added by a Start lands at index 5 and is not
  // visited; adding it set startsPending_, so the next look starts it.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && !c->started_ && c->enabled_ && c->gameObject->activeInHierarchy_) {
      // Set before the call, so a Start that leads back here is not run twice.
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::RunFixedUpdate() {
  WalkScope walk(*this);
  // Start comes before a component's first fixed step as well as its first Update.
  RunPendingStarts();
  // Read after the starts, so it counts components they added; the started_ test then skips those
  // until their own Start has run.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // callMask tells which call points a type takes part in, so the rest are passed over without a
    // virtual call. A component without a type gets no FixedUpdate.
    if (c && (c->type_ && (c->type_->callMask & kCallFixedUpdate)) && c->enabled_ &&
        c->gameObject->activeInHierarchy_ && c->started_)
      c->FixedUpdate();
  }
}

void Scene::RunStartAndUpdate() {
  WalkScope walk(*this);
  // Every component that has not started starts before any Update of this frame.
  RunPendingStarts();
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && (c->type_ && (c->type_->callMask & kCallUpdate)) && c->enabled_ &&
        c->gameObject->activeInHierarchy_)
      c->Update();
  }
}

void Scene::RunLateUpdate() {
  WalkScope walk(*this);
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && (c->type_ && (c->type_->callMask & kCallLateUpdate)) && c->enabled_ &&
        c->gameObject->activeInHierarchy_)
      c->LateUpdate();
  }
}

void Scene::SendApplicationPause(bool paused) {
  WalkScope walk(*this);
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->enabled_ && c->gameObject->activeInHierarchy_) c->OnApplicationPause(paused);
  }
}

void Scene::SendApplicationQuit() {
  WalkScope walk(*this);
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    if (Component* c = components_[i]) c->OnApplicationQuit();
  }
}

// Moves the survivors forward in place, keeping their order and refreshing listIndex_: [A, null,
// C] becomes [A, C] with C at 1. DestroyImmediate calls it early only when at least 256 slots are
// dead and they make up half the list: 300 of 600 compacts, 256 of 600 waits.
void Scene::Compact() {
  size_t w = 0;
  for (size_t r = 0; r < components_.size(); ++r)
    if (components_[r]) {
      components_[r]->listIndex_ = static_cast<long>(w);
      components_[w++] = components_[r];
    }
  components_.resize(w);
  w = 0;
  for (size_t r = 0; r < objects_.size(); ++r)
    if (objects_[r]) {
      objects_[r]->listIndex_ = static_cast<long>(w);
      // With no gap so far, w equals r and the pointer is moved onto itself, which unique_ptr
      // survives with its object intact.
      objects_[w++] = std::move(objects_[r]);
    }
  objects_.resize(w);
  needsCompaction_ = false;
  deadSlots_ = 0;
}

// Runs at most 64 rounds, so handlers that keep asking for destruction cannot hang the frame.
// Whatever is left stays queued for the next call.
void Scene::FlushDestroyed() {
  // Destroying may ask for more destruction; keep going until nothing is pending.
  for (int guard = 0; guard < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++guard) {
    // Taken into a local, because the handlers may append to the member list during the loop.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& c : comps)
      if (c) DestroyImmediate(c.get());
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& o : objs)
      if (o) DestroyImmediate(o.get());
  }
  if (needsCompaction_ && destroyDepth_ == 0) Compact();
  // StopRoutine and ResumeRoutines only empty an entry's root; the entry is erased here, so their
  // loops never see the list shrink.
  auto dead = [](const std::unique_ptr<RoutineEntry>& e) { return !e->root && !e->running; };
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), dead), routines_.end());
}

// ---- routines --------------------------------------------------------------------------

namespace detail {
long long CurrentFrame() { return Time::frameCount; }
double CurrentTime() { return Time::time; }
double CurrentRealTime() { return Time::realtimeSinceStartup; }
}  // namespace detail

detail::WaitAwaiter NextFrame() { return {RoutineWait{WaitKind::NextFrame, 0, Time::frameCount, {}}}; }
detail::WaitAwaiter WaitSeconds(float s) {
  // The deadline is fixed when the awaitable is made: 0.5 s asked for at time 10 is due at 10.5,
  // and is met by the first frame at or past that.
  return {RoutineWait{WaitKind::Seconds, Time::time + s, Time::frameCount, {}}};
}
detail::WaitAwaiter WaitRealSeconds(float s) {
  return {RoutineWait{WaitKind::RealSeconds, Time::realtimeSinceStartup + s, Time::frameCount, {}}};
}
detail::WaitAwaiter EndOfFrame() { return {RoutineWait{WaitKind::EndOfFrame, 0, Time::frameCount, {}}}; }
detail::WaitAwaiter WaitUntil(std::function<bool()> p) {
  return {RoutineWait{WaitKind::Until, 0, Time::frameCount, std::move(p)}};
}

namespace {
void Step(Routine::Handle root, bool& running) {
  running = true;
  // Resumes the innermost routine, not the root. If A awaits B, ownLeaf is B; when B returns, its
  // final awaiter points ownLeaf back to A and continues A within this same resume(). Copied
  // first, as ownLeaf may change meanwhile.
  Routine::Handle leaf = root.promise().ownLeaf;
  leaf.resume();
  running = false;
}
}  // namespace

RoutineHandle Scene::StartRoutine(Component* owner, std::string name, Routine r) {
  if (!r.valid()) return {};
  // On refusal r still owns the coroutine and destroys it unstarted on return.
  if (suspended() || !owner->gameObject->activeInHierarchy_) {
    Log::Error("Routine " + (name.empty() ? std::string("(unnamed)") : name) + " not started: " +
               owner->gameObject->name + " is inactive");
    return {};
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = owner;
  e->alive = owner->handle();
  e->name = std::move(name);
  // From here on the entry owns the coroutine and r no longer destroys it.
  e->root = r.release();
  auto& p = e->root.promise();
  // Must be set before the first step: awaitables write through wait, and a nested routine copies
  // both pointers from its caller, so a wait at any depth lands in the root's ownWait.
  p.wait = &p.ownWait;
  p.leaf = &p.ownLeaf;
  p.ownLeaf = e->root;
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  RoutineHandle h{raw->id};
  // Runs the body up to its first wait before returning. A routine that finishes here still yields
  // a nonzero handle, for which IsRoutineRunning says false.
  Step(raw->root, raw->running);
  if (raw->root && (raw->root.promise().done || raw->stopRequested)) {
    raw->root.destroy();
    raw->root = {};
  }
  return h;
}

void Scene::ResumeRoutines(bool endOfFrame) {
  // Routines started during this pass are appended past n and are first looked at in a later pass.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    // Skips ended entries, and a routine further up the call stack, which cannot be resumed while
    // it runs.
    if (!e->root || e->running) continue;
    if (!e->alive->ptr) {
      e->root.destroy();
      e->root = {};
      continue;
    }
    RoutineWait& w = e->root.promise().ownWait;
    bool ready = false;
    if (w.kind == WaitKind::EndOfFrame) {
      // No frame check here: a routine that asks for the end of the frame during Update is resumed
      // in that same frame. The other waits need a later frame, so a wait of 0 seconds asked for
      // in frame 10 resumes in frame 11 at the earliest.
      ready = endOfFrame;
    } else if (!endOfFrame && Time::frameCount > w.requestFrame) {
      switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = Time::time >= w.until - kTimeEpsilon; break;
        case WaitKind::RealSeconds: ready = Time::realtimeSinceStartup >= w.until - kTimeEpsilon; break;
        case WaitKind::Until: ready = !w.predicate || w.predicate(); break;
        case WaitKind::EndOfFrame: break;
      }
    }
    if (!ready || !e->root) continue;
    // Cleared before the step, since the step itself writes the next wait here; clearing
    // afterwards would lose it.
    w.kind = WaitKind::None;
    w.predicate = nullptr;
    Step(e->root, e->running);
    if (e->root && (e->root.promise().done || e->stopRequested)) {
      e->root.destroy();
      e->root = {};
    }
  }
}

// Both id and owner must match, so a component cannot stop another's routine. Ids start at 1, so
// an empty handle matches nothing.
void Scene::StopRoutine(Component* owner, RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h.id && e->owner == owner && e->root) {
      if (e->running) {
        e->stopRequested = true;
      } else {
        e->root.destroy();
        e->root = {};
      }
    }
}

// Stops all of the owner's routines with this name, not just the first.
void Scene::StopRoutine(Component* owner, std::string_view name) {
  for (auto& e : routines_)
    if (e->owner == owner && e->root && e->name == name) {
      if (e->running) {
        e->stopRequested = true;
      } else {
        e->root.destroy();
        e->root = {};
      }
    }
}

void Scene::StopAllRoutines(Component* owner) {
  for (auto& e : routines_)
    if (e->owner == owner && e->root) {
      if (e->running) {
        e->stopRequested = true;
      } else {
        e->root.destroy();
        e->root = {};
      }
    }
}

bool Scene::IsRoutineRunning(RoutineHandle h) const {
  // A routine asked to stop counts as ended at once, even if it is still finishing its step. An id
  // whose entry has been erased gives false too.
  for (auto& e : routines_)
    if (e->id == h.id) return e->root && !e->stopRequested;
  return false;
}

size_t Scene::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (e->root && !e->stopRequested) ++n;
  return n;
}

void Scene::AddDelayedCall(Component* owner, std::function<void()> fn, float seconds) {
  delayed_.push_back({owner, owner->handle(), std::move(fn), Time::time + seconds, Time::frameCount});
}

void Scene::CancelDelayedCalls(Component* owner) {
  // Only empties the function, leaving the list's size alone; RunDelayedCallsAndRoutines drops the
  // entry on its next pass.
  for (auto& d : delayed_)
    if (d.owner == owner) d.fn = nullptr;
}

bool Scene::HasDelayedCalls(const Component* owner) const {
  for (auto& d : delayed_)
    if (d.owner == owner && d.fn) return true;
  return false;
}

void Scene::RunDelayedCallsAndRoutines() {
  if (!delayed_.empty()) {
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> keep;
    for (auto& d : delayed_) {
      if (!d.fn || !d.alive->ptr) continue;
      // As with waits, a call never runs in the frame that added it, even with a delay of 0.
      if (Time::frameCount > d.requestFrame && Time::time >= d.due - kTimeEpsilon)
        due.push_back(std::move(d));
      else
        keep.push_back(std::move(d));
    }
    // Stored back before any call runs, so calls added by those below join this list and wait for
    // a later frame.
    delayed_ = std::move(keep);
    // Earliest due time first; stable, so calls due at the same time run in the order they were
    // added.
    std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) { return a.due < b.due; });
    for (auto& d : due)
      if (d.alive->ptr) d.fn();
  }
  ResumeRoutines(false);
}

void Scene::RunEndOfFrameRoutines() { ResumeRoutines(true); }

// ---- free functions --------------------------------------------------------------------

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  // A parent in a template scene does not pull the copy into that scene; the active one is used
  // instead. With no scene to use, the result is null.
  Scene* s = parent && parent->gameObject->scene() && !parent->gameObject->scene()->isTemplate()
                 ? parent->gameObject->scene()
                 : Scene::Active();
  return s ? s->Instantiate(original, parent, worldPositionStays) : nullptr;
}
GameObject* Instantiate(const GameObject& original, Vector3 position, Transform* parent) {
  // Unlike the overload above, this one takes the active scene even when a parent is given.
  Scene* s = Scene::Active();
  return s ? s->Instantiate(original, position, parent) : nullptr;
}
void Destroy(GameObject* obj, float delaySeconds) {
  // Goes to the object's own scene, which need not be the active one; an object without a scene is
  // left alone.
  if (obj && obj->scene()) obj->scene()->Destroy(obj, delaySeconds);
}
void Destroy(Component* c) {
  if (c && c->gameObject && c->gameObject->scene()) c->gameObject->scene()->Destroy(c);
}
void DestroyImmediate(GameObject* obj) {
  if (obj && obj->scene()) obj->scene()->DestroyImmediate(obj);
}

}  // namespace zorbly
