#pragma once
// The scene owns every live object, steps the call points in frame order, runs routines and
// delayed calls, and destroys objects at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"

namespace zorbly {
class RemapMap;
}

namespace zorbly {

class Scene {
 public:
  // A template scene holds prefab originals: nothing in it wakes, runs or is drawn.
  explicit Scene(std::string name = "Scene", bool isTemplate = false);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool isTemplate() const { return isTemplate_; }
  // While suspended (a template, or a scene or copy being built) nothing wakes or enables.
  bool suspended() const { return isTemplate_ || building_ > 0; }
  struct BuildScope {
    explicit BuildScope(Scene& s) : scene(s) { ++scene.building_; }
    ~BuildScope() { --scene.building_; }
    Scene& scene;
  };
  int buildIndex = 0;

  // The scene the frame loop is running (game code reaches it through the free functions).
  static Scene* Active();
  static void SetActive(Scene* s);

  // Creates an empty object (active). Under a parent it follows the parent's activation.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Deep copy of an object and its children, with references inside the copy pointing
  // into the copy. Awake/OnEnable run at once for what is active.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
  GameObject* Instantiate(const GameObject& original, Vector3 position, Transform* parent = nullptr);

  void Destroy(GameObject* obj, float delaySeconds = 0);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);
  void DestroyImmediate(Component* c);

  // "/Root/Child/Grandchild" or "Root/Child"; only live objects.
  GameObject* Find(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;  // first active one
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> Roots() const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* c : components_)
      if (c && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = FastCast<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (c && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = FastCast<T>(c)) out.push_back(t);
    return out;
  }
  size_t objectCount() const { return liveObjects_; }
  // Every live component in creation order (entries may be null until the next compaction).
  const std::vector<Component*>& components() const { return components_; }

  // Wakes every active object that has not woken yet (after a scene or prefab was built).
  void AwakeTree(GameObject* root);
  void AwakeAll();

  // Frame phases, called by the frame loop in this order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunStartAndUpdate();
  void RunDelayedCallsAndRoutines();
  void RunLateUpdate();
  void RunEndOfFrameRoutines();
  void FlushDestroyed();
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();  // to every live component, active or not

  // Routines and delayed calls (the component API forwards here).
  RoutineHandle StartRoutine(Component* owner, std::string name, Routine r);
  void StopRoutine(Component* owner, RoutineHandle h);
  void StopRoutine(Component* owner, std::string_view name);
  void StopAllRoutines(Component* owner);
  bool IsRoutineRunning(RoutineHandle h) const;
  size_t routineCount() const;
  void AddDelayedCall(Component* owner, std::function<void()> fn, float seconds);
  void CancelDelayedCalls(Component* owner);
  bool HasDelayedCalls(const Component* owner) const;

  // Called by GameObject when it gains a component or an object joins the scene.
  void Register(GameObject* obj);
  void Register(Component* c);

 private:
  friend class GameObject;
  friend class Component;  // enabling one may let it start
  struct RoutineEntry;
  struct CloneScratch;
  struct DelayedCall {
    Component* owner;
    std::shared_ptr<ObjectHandle> alive;
    std::function<void()> fn;
    double due;
    long long requestFrame;
  };
  GameObject* CloneTree(const GameObject& src, Transform* parent, class RemapMap& map,
                        std::vector<std::pair<const Component*, Component*>>& pairs);
  void ResumeRoutines(bool endOfFrame);
  void Adopt(std::unique_ptr<GameObject> obj);
  void Compact();  // drops the empty slots of destroyed objects and components
  // Held while a frame phase walks the component list by index (calls may destroy).
  struct WalkScope {
    explicit WalkScope(Scene& s) : scene(s) { ++scene.walking_; }
    ~WalkScope() { --scene.walking_; }
    Scene& scene;
  };
  static constexpr size_t kCompactAfter = 256;

  std::string name_;
  bool isTemplate_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  // Some component may be waiting for its Start: one was added, enabled or activated since the
  // last look. Without one, the look is skipped.
  bool startsPending_ = true;
  size_t liveObjects_ = 0;
  bool needsCompaction_ = false;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<DelayedCall> delayed_;
  unsigned long long nextRoutineId_ = 1;
  int destroyDepth_ = 0;
  int building_ = 0;
  int walking_ = 0;
  size_t deadSlots_ = 0;  // null entries in components_ since the last compaction
  std::unique_ptr<CloneScratch> spareScratch_;
};

// Free functions on the active scene (or the object's own scene), as game code expects them.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, Vector3 position, Transform* parent = nullptr);
void Destroy(GameObject* obj, float delaySeconds = 0);
void Destroy(Component* c);
void DestroyImmediate(GameObject* obj);

}  // namespace zorbly
