#pragma once
// Scene objects, their transforms and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/Routine.h"

namespace zorbly {

class GameObject;
class Transform;
class Scene;
class Collider2D;
struct Collision2D;
struct ComponentType;

// The per-object lists come from the block pool too (they are made and freed with the object).
template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

// Which per-frame and contact call points a component type overrides, so the frame loop and
// the physics layer skip the rest.
enum CallMask : unsigned {
  kCallUpdate = 1u << 0,
  kCallFixedUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
  kCallCollisionEnter = 1u << 3,
  kCallCollisionStay = 1u << 4,
  kCallCollisionExit = 1u << 5,
  kCallTriggerEnter = 1u << 6,
  kCallTriggerStay = 1u << 7,
  kCallTriggerExit = 1u << 8,
};

class Component : public Object {
 public:
  Component() = default;
  // Components are never copied as C++ objects: a prefab copy is made from the registered
  // type's reflected fields (Scene::Instantiate, CloneReflected in Reflection.h).
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject* gameObject = nullptr;
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  const ComponentType* type() const { return type_; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Call points; all optional.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnApplicationPause(bool) {}
  // The program is about to end (window closed, a quit signal, the end of a headless run),
  // while every component and the settings store still exist.
  virtual void OnApplicationQuit() {}
  // Called on a copy (a prefab instance) once every copy of that Instantiate has its
  // reflected fields and its references remapped: for what a copy needs beyond its fields.
  virtual void OnCloned(const Component& /*original*/) {}
  // Called after scene data wrote this component's fields.
  virtual void OnFieldsLoaded() {}

  // Routines: run synchronously to their first co_await; stopped when this object is
  // deactivated or destroyed.
  RoutineHandle StartRoutine(Routine r);
  RoutineHandle StartRoutine(std::string name, Routine r);
  void StopRoutine(RoutineHandle h);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle h) const;

  // Delayed calls on scaled time; not cancelled by later calls.
  template <class T>
  void Invoke(void (T::*method)(), float seconds) {
    InvokeFn([this, method] { (static_cast<T*>(this)->*method)(); }, seconds);
  }
  void InvokeFn(std::function<void()> fn, float seconds);
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class GameObject;
  friend class Scene;
  template <class T> friend struct ComponentTypeOf;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  const ComponentType* type_ = nullptr;
  long listIndex_ = -1;         // index in the scene's component list
};

// 2D transform: position (z used only for ordering), rotation about z in degrees, scale.
class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // The pose relative to the parent. It is written only through the setters, so whatever
  // follows this transform (a physics shape) hears of a change instead of looking every step.
  const Vector3& localPosition() const { return localPosition_; }
  float localRotation() const { return localRotation_; }  // degrees
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p) {
    if (p.x != localPosition_.x || p.y != localPosition_.y || p.z != localPosition_.z) {
      localPosition_ = p;
      NoteMoved();
    }
  }
  void SetLocalRotation(float degrees) {
    if (degrees != localRotation_) {
      localRotation_ = degrees;
      NoteMoved();
    }
  }
  void SetLocalScale(Vector3 s) {
    if (s.x != localScale_.x || s.y != localScale_.y || s.z != localScale_.z) {
      localScale_ = s;
      NoteMoved();
    }
  }

  // A watched transform (one that a physics shape or body follows) that moves, turns, scales
  // or changes parent is listed once until the list is taken; a destroyed one leaves it.
  void Watch() const { watched_ = true; }
  static void TakeMoved(std::vector<Transform*>& out);  // replaces out's contents
  // Lists it (when watched) as moved; the setters do this themselves.
  void NoteMoved() {
    if (watched_ && !queued_) Queue();
  }
  // Scene data wrote the pose directly.
  void OnFieldsLoaded() override { NoteMoved(); }
  // The pose's names in scene data: "position" (left out for UI elements, which are placed by
  // their anchors), "rotation" and "scale".
  template <class L>
  static void ReflectPose(L& f, bool withPosition = true) {
    if (withPosition) f.Add("position", &Transform::localPosition_);
    f.Add("rotation", &Transform::localRotation_);
    f.Add("scale", &Transform::localScale_);
  }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vector3 lossyScale() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const;  // rotation only
  Vector2 up() const;
  Vector2 right() const;
  void Translate(Vector3 delta) { SetPosition(position() + delta); }

  Transform* parent() const { return parent_; }
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const PoolVector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view path) const;  // "Child/Grandchild"
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  std::string Path() const;  // "/Root/Child"

  // World affine transform as a, b, c, d, tx, ty (x' = a x + c y + tx, y' = b x + d y + ty).
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine Inverse() const;
  };
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;

 protected:
  friend class GameObject;
  friend class Scene;
  friend class PhysicsWorld;  // writes a body's pose back without listing it as moved
  Vector3 localPosition_;
  float localRotation_ = 0;
  Vector3 localScale_{1, 1, 1};

 private:
  void Queue();
  Transform* parent_ = nullptr;
  PoolVector<Transform*> children_;
  mutable bool watched_ = false;
  bool queued_ = false;
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform = nullptr;
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyRequested() const { return destroyRequested_; }

  template <class T> T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> c);  // takes a constructed component
  // Swaps in a transform subclass (a RectTransform), keeping place, parent and children.
  void ReplaceTransform(std::unique_ptr<Transform> t);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = FastCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = FastCast<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parentObject())
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree([&](const GameObject& g) {
      if (found) return false;
      if (!includeInactive && !g.activeInHierarchy()) return false;
      found = g.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree([&](const GameObject& g) {
      if (!includeInactive && !g.activeInHierarchy()) return false;
      for (auto& c : g.components_)
        if (auto* t = FastCast<T>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const PoolVector<std::unique_ptr<Component>>& components() const { return components_; }
  GameObject* parentObject() const;

  // Pre-order walk; the visitor returns false to skip an object's children.
  void VisitTree(const std::function<bool(const GameObject&)>& visit) const;

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  // A copy's object, with room for the original's components (the transform included).
  GameObject(std::string name, size_t componentCapacity);
  void SetActiveInHierarchy(bool on);  // propagates down, calls OnEnable/OnDisable
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;     // false until placed in a running scene
  bool destroyRequested_ = false;
  bool destroying_ = false;
  long listIndex_ = -1;
  PoolVector<std::unique_ptr<Component>> components_;
};

// Per-type facts that the scene needs to create, copy and step components.
struct ComponentType {
  std::string name;
  unsigned callMask = 0;
  // A copy with the original's reflected fields; set when the type is registered.
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  std::unique_ptr<Component> (*create)() = nullptr;
  // Reflected fields and methods are attached by the registry (Reflection.h).
  struct Reflected* reflected = nullptr;
};

template <class T>
struct ComponentTypeOf {
  static ComponentType& Get() {
    static ComponentType t = Make();
    return t;
  }
  static ComponentType Make() {
    ComponentType t;
    t.name = "";
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCallUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCallFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCallLateUpdate;
    using OnCollision = void (Component::*)(const Collision2D&);
    using OnTrigger = void (Component::*)(Collider2D*);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter2D), OnCollision>) m |= kCallCollisionEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay2D), OnCollision>) m |= kCallCollisionStay;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit2D), OnCollision>) m |= kCallCollisionExit;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), OnTrigger>) m |= kCallTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay2D), OnTrigger>) m |= kCallTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit2D), OnTrigger>) m |= kCallTriggerExit;
    t.callMask = m;
    if constexpr (std::is_default_constructible_v<T>)
      t.create = []() -> std::unique_ptr<Component> {
        auto p = std::make_unique<T>();
        p->type_ = &Get();
        return p;
      };
    return t;
  }
  static void Stamp(Component& c) { c.type_ = &Get(); }
};

template <class T>
T* GameObject::AddComponent() {
  auto c = std::make_unique<T>();
  ComponentTypeOf<T>::Stamp(*c);
  return static_cast<T*>(AddComponent(std::move(c)));
}

template <class T> T* Component::GetComponent() const { return gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return gameObject->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return gameObject->GetComponentInChildren<T>(inc);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject->GetComponentsInChildren<T>(inc);
}

}  // namespace zorbly
