/*
 * Implements components, the transform tree and the activation of objects. A game object owns its
 * components, with its transform in slot 0, while parent and child links between transforms are
 * plain pointers. Transforms store only local poses, and world values are worked out by walking up
 * the parents on each call. Activation runs down the same tree, and awoken_ and enabledCalled_ on
 * each component record which callbacks it has had. Routines and delayed calls are passed to the
 * scene, so they need an object that is in one.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Scene.h"

namespace zorbly {

// ---- Component -------------------------------------------------------------------------

Transform* Component::transform() const { return gameObject ? gameObject->transform : nullptr; }
const std::string& Component::name() const { return gameObject->name; }
const std::string& Component::tag() const { return gameObject->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject && gameObject->tag == t; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject && gameObject->activeInHierarchy();
}

// The flag always changes, but callbacks go out only when the object is active and its scene is
// not suspended. enabledCalled_ makes OnEnable and OnDisable alternate, and it is set before the
// call so that a handler that re-enters does not trigger the same callback again.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (on && gameObject && gameObject->scene()) gameObject->scene()->startsPending_ = true;
  if (!gameObject || !gameObject->activeInHierarchy()) return;
  Scene* s = gameObject->scene();
  if (!s || s->suspended()) return;
  if (on && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine r) { return StartRoutine(std::string(), std::move(r)); }
RoutineHandle Component::StartRoutine(std::string name, Routine r) {
  // Without a scene the routine is dropped unstarted and the caller gets an empty handle.
  if (!gameObject || !gameObject->scene()) return {};
  return gameObject->scene()->StartRoutine(this, std::move(name), std::move(r));
}
void Component::StopRoutine(RoutineHandle h) {
  if (gameObject && gameObject->scene()) gameObject->scene()->StopRoutine(this, h);
}
void Component::StopRoutine(std::string_view name) {
  if (gameObject && gameObject->scene()) gameObject->scene()->StopRoutine(this, name);
}
void Component::StopAllRoutines() {
  if (gameObject && gameObject->scene()) gameObject->scene()->StopAllRoutines(this);
}
bool Component::IsRoutineRunning(RoutineHandle h) const {
  return gameObject && gameObject->scene() && gameObject->scene()->IsRoutineRunning(h);
}
// Without a scene the call is dropped silently.
void Component::InvokeFn(std::function<void()> fn, float seconds) {
  if (gameObject && gameObject->scene()) gameObject->scene()->AddDelayedCall(this, std::move(fn), seconds);
}
void Component::CancelInvoke() {
  if (gameObject && gameObject->scene()) gameObject->scene()->CancelDelayedCalls(this);
}
bool Component::IsInvoking() const {
  return gameObject && gameObject->scene() && gameObject->scene()->HasDelayedCalls(this);
}

// ---- Transform -------------------------------------------------------------------------

namespace {
// Watched transforms changed since the list was last taken. Never freed: transforms of
// objects that live until exit still look at it when they go.
std::vector<Transform*>& MovedList() {
  static auto* list = new std::vector<Transform*>;
  return *list;
}
}  // namespace

// A queued transform must leave the list before its memory goes, or TakeMoved would hand out a
// dangling pointer. The last entry fills the gap, so the list keeps no particular order.
Transform::~Transform() {
  if (!queued_) return;
  auto& list = MovedList();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
}

// Call only while queued_ is false: the destructor removes a single entry, so a duplicate would
// outlive the transform.
void Transform::Queue() {
  queued_ = true;
  MovedList().push_back(this);
}

// Swapping hands the caller's old storage back to the list for reuse. Clearing queued_ lets the
// transforms queue again, but it also means that their destructors no longer remove them from out,
// so use the result before any of them can be destroyed.
void Transform::TakeMoved(std::vector<Transform*>& out) {
  out.clear();
  out.swap(MovedList());
  for (Transform* t : out) t->queued_ = false;
}

// The product applies o first and then this matrix. A point maps to (a * x + c * y + tx, b * x + d
// * y + ty).
Transform::Affine Transform::Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
          a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Transform::Affine Transform::Affine::Inverse() const {
  float det = a * d - b * c;
  // A zero scale on either axis cannot be undone, so the result is a default Affine. Callers get
  // no other sign of it.
  if (std::fabs(det) < 1e-12f) return {};
  float id = 1.0f / det;
  Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
  // The offset has to be undone in the inverted axes: with scale 2 and tx = 6, r.a is 0.5 and r.tx
  // is -3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// Scales first, then rotates counterclockwise, then translates. With 90 degrees and scale (2, 1),
// the local point (1, 0) lands at (0, 2) from the local position.
Transform::Affine Transform::LocalMatrix() const {
  float rad = localRotation_ * Mathf::Deg2Rad;
  float cs = std::cos(rad), sn = std::sin(rad);
  return {cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y, cs * localScale_.y, localPosition_.x,
          localPosition_.y};
}

Transform::Affine Transform::WorldMatrix() const {
  Affine m = LocalMatrix();
  // Each ancestor is multiplied on the left, so the nearest parent applies first. Nothing is
  // cached, so the cost grows with depth.
  for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

Vector3 Transform::position() const {
  Affine m = WorldMatrix();
  float z = localPosition_.z;
  // Depth lies outside the 2D matrix: local z values simply add up, untouched by any parent's
  // scale or rotation.
  for (const Transform* p = parent_; p; p = p->parent_) z += p->localPosition_.z;
  return {m.tx, m.ty, z};
}

void Transform::SetPosition(Vector3 world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  // Expresses the world point in the parent's space: under a parent at x = 10 with scale 2, world
  // x = 14 becomes local x = 2.
  Vector2 local = parent_->WorldMatrix().Inverse().Apply({world.x, world.y});
  float pz = parent_->position().z;
  SetLocalPosition({local.x, local.y, world.z - pz});
}

// Adds up local angles without wrapping, so 270 under 180 gives 450. Mirroring by a negative scale
// is not considered.
float Transform::rotation() const {
  float r = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) r += p->localRotation_;
  return r;
}

void Transform::SetRotation(float worldDegrees) {
  SetLocalRotation(worldDegrees - (parent_ ? parent_->rotation() : 0.f));
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate below a rotated
// parent with uneven scale.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector2 w = WorldMatrix().Apply({local.x, local.y});
  return {w.x, w.y, position().z + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector2 l = WorldMatrix().Inverse().Apply({world.x, world.y});
  return {l.x, l.y, world.z - position().z};
}

// Applies rotation alone, so the length is kept and neither position nor scale matters.
Vector3 Transform::TransformDirection(Vector3 local) const {
  float rad = rotation() * Mathf::Deg2Rad;
  float cs = std::cos(rad), sn = std::sin(rad);
  return {cs * local.x - sn * local.y, sn * local.x + cs * local.y, local.z};
}

Vector2 Transform::up() const { return TransformDirection({0, 1, 0}); }
Vector2 Transform::right() const { return TransformDirection({1, 0, 0}); }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_ || p == this) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  Vector3 wpos;
  float wrot = 0;
  Vector3 wscale;
  // The world pose must be read before parent_ changes, because these getters walk the parent
  // chain.
  if (worldPositionStays) {
    wpos = position();
    wrot = rotation();
    wscale = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wpos);
    SetRotation(wrot);
    Vector3 ps = p ? p->lossyScale() : Vector3{1, 1, 1};
    // Dividing by the new parent's scale keeps the world size: 6 under a parent of scale 2 becomes
    // 3. A zero parent scale cannot be divided out, so the world value is used as it is.
    SetLocalScale({ps.x != 0 ? wscale.x / ps.x : wscale.x, ps.y != 0 ? wscale.y / ps.y : wscale.y,
                   ps.z != 0 ? wscale.z / ps.z : wscale.z});
  }
  NoteMoved();  // a new parent moves it in the world whether or not its local pose changed
  GameObject* go = gameObject;
  // The object takes on the new parent's active state, which may run enable or disable handlers
  // before SetParent returns. A root counts as having an active parent.
  if (go && go->scene_ && !go->destroying_) go->SetActiveInHierarchy(p ? p->gameObject->activeInHierarchy_ : true);
}

// Walks a path relative to this transform, such as "../Door/Handle". Empty parts are skipped, so a
// leading slash does not restart at the root, and an empty path returns this transform. Among
// children with the same name the first one not being destroyed wins. A missing name, or ".."
// above the root, gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const Transform* next = nullptr;
    for (auto* c : cur->children_)
      if (c->gameObject->name == part && !c->gameObject->destroying_) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after this transform is taken out, so the index counts the remaining siblings. Moving
  // the first of three to index 2 puts it last.
  i = std::clamp(i, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + i, this);
}
// The oversized index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

std::string Transform::Path() const {
  std::string p;
  for (const Transform* t = this; t; t = t->parent_) p = "/" + t->gameObject->name + p;
  return p;
}

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(std::string n) : GameObject(std::move(n), 1) {}

GameObject::GameObject(std::string n, size_t componentCapacity) : name(std::move(n)) {
  // There is always room for the transform, which goes in first; ReplaceTransform relies on
  // finding it in slot 0.
  components_.reserve(componentCapacity > 0 ? componentCapacity : 1);
  auto t = std::make_unique<Transform>();
  ComponentTypeOf<Transform>::Stamp(*t);
  t->gameObject = this;
  transform = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::parentObject() const {
  return transform->parent_ ? transform->parent_->gameObject : nullptr;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before Awake, which may already use the object and its transform.
  raw->gameObject = this;
  components_.push_back(std::move(c));
  if (scene_) {
    scene_->Register(raw);
    // On an inactive object or in a suspended scene, Awake is left to a later activation.
    if (activeInHierarchy_ && !scene_->suspended()) {
      raw->awoken_ = true;
      raw->Awake();
      // Checked afresh because Awake may have disabled the component, deactivated the object, or
      // already caused OnEnable through SetEnabled.
      if (raw->enabled_ && activeInHierarchy_ && !raw->enabledCalled_) {
        raw->enabledCalled_ = true;
        raw->OnEnable();
      }
    }
  }
  return raw;
}

// Puts another Transform in place of the current one, keeping its pose, its links and its place in
// the scene's list. All pointers to the old transform must be redirected before slot 0 is
// overwritten, since that destroys it.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = transform;
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  if (old->watched_) {
    t->Watch();
    t->NoteMoved();  // what followed the old transform looks again
  }
  t->parent_ = old->parent_;
  t->children_ = old->children_;
  t->gameObject = this;
  if (t->parent_)
    for (auto*& c : t->parent_->children_)
      if (c == old) c = t.get();
  for (auto* c : t->children_) c->parent_ = t.get();
  Transform* raw = t.get();
  // Read now, because old is gone after the next assignment.
  long idx = old->listIndex_;
  components_[0] = std::move(t);  // frees the old transform
  transform = raw;
  if (scene_ && idx >= 0) {
    raw->listIndex_ = idx;
    scene_->components_[static_cast<size_t>(idx)] = raw;
  }
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->type_ && c->type_->name == typeName) return c.get();
  return nullptr;
}

// Visits parents before children. Returning false skips everything below that object, but its
// siblings are still visited.
void GameObject::VisitTree(const std::function<bool(const GameObject&)>& visit) const {
  if (!visit(*this)) return;
  for (auto* c : transform->children_) c->gameObject->VisitTree(visit);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  GameObject* p = parentObject();
  bool parentActive = p ? p->activeInHierarchy_ : true;
  // Outside a scene, or during destruction, only the object's own flag changes and no handlers
  // run.
  if (scene_ && !destroying_) SetActiveInHierarchy(parentActive);
}

// Works out the effective state from the parent's state and activeSelf_, notifies the components
// and then the children. An unchanged state returns early, which also ends the walk for that
// branch.
void GameObject::SetActiveInHierarchy(bool parentActive) {
  // Templates and scenes being built stay asleep until AwakeTree.
  if (!scene_ || scene_->suspended()) return;
  bool target = parentActive && activeSelf_;
  if (target == activeInHierarchy_) return;
  // Stored before any handler runs, so handlers see the new state and a nested call with the same
  // state returns at once.
  activeInHierarchy_ = target;
  if (target) scene_->startsPending_ = true;
  {
    if (target) {
      // Walks by index because a handler may add components and reallocate the list. The loop
      // stops as soon as a handler flips the state back, since the nested call has then dealt with
      // the components.
      for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
          c->awoken_ = true;
          c->Awake();
        }
        if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) {
          c->enabledCalled_ = true;
          c->OnEnable();
        }
      }
    } else {
      for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        // Deactivating the object stops routines even on components that were never enabled;
        // SetEnabled does not do this by itself.
        scene_->StopAllRoutines(c);
      }
    }
  }
  // A handler above may have flipped us again; children follow whatever we are now.
  if (transform->children_.empty()) return;
  // With a single child there is nothing left to walk after the call, so no copy is needed.
  if (transform->children_.size() == 1) {
    transform->children_[0]->gameObject->SetActiveInHierarchy(activeInHierarchy_);
    return;
  }
  // Handlers may reparent children: walk a copy of the list (on the stack when it is short).
  const size_t n = transform->children_.size();
  constexpr size_t kInline = 32;
  Transform* inlineKids[kInline];
  std::vector<Transform*> heapKids;
  Transform** kids = inlineKids;
  if (n <= kInline) {
    std::copy(transform->children_.begin(), transform->children_.end(), inlineKids);
  } else {
    heapKids.assign(transform->children_.begin(), transform->children_.end());
    kids = heapKids.data();
  }
  // A child that a handler moved elsewhere is skipped, as it now follows its new parent. The state
  // is read again for each child, so a flip partway through reaches the rest.
  for (size_t i = 0; i < n; ++i)
    if (kids[i]->parent_ == transform) kids[i]->gameObject->SetActiveInHierarchy(activeInHierarchy_);
}

}  // namespace zorbly
