/*
 * Turns JSON scene and prefab documents into object trees. Scene and prefab loading meet in
 * BuildDocument, which builds each root through BuildObject, resolves the references queued in
 * LoadContext once all objects exist, and destroys the new roots if any error was gathered. Prefab
 * originals live in the template scene and are shared through a process-wide cache keyed by name;
 * BuildObject instantiates them and then applies the document's changes to the copy. Objects are
 * woken only by LoadSceneText, after the whole document has succeeded.
 */
#include "platform/scene/SceneLoader.h"

#include <limits>
#include <map>
#include <set>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/scene/Scene.h"

namespace zorbly {

namespace {

// A null entry is a remembered failure: a prefab that is missing or broken is reported once, and
// later lookups get nullptr without reading it again until ClearPrefabCache runs.
std::map<std::string, GameObject*>& PrefabCache() {
  static std::map<std::string, GameObject*> cache;
  return cache;
}
// Names of the prefabs being built right now. If A places B and B places A, the inner request for
// A finds its name here and fails instead of recursing without end.
std::set<std::string>& PrefabsLoading() {
  static std::set<std::string> s;
  return s;
}

// Settles the transform's type before reading any field, so that the fields land on the transform
// the object keeps.
bool ReadTransform(GameObject* g, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  Transform* t = g->transform;
  if (const Json* type = jv::Member(j, "type")) {
    std::string tn;
    jv::GetString(*type, tn);
    // A transform without type information counts as plain "Transform", so naming that type in the
    // data leaves it in place.
    if (tn != (t->type() ? t->type()->name : "Transform")) {
      const ComponentType* ct = FindComponentType(tn);
      std::unique_ptr<Component> c = ct && ct->create ? ct->create() : nullptr;
      if (!c || !dynamic_cast<Transform*>(c.get())) {
        LoadContext::Scope s(ctx, "type");
        ctx.Error("\"" + tn + "\" is not a transform type");
        return false;
      }
      // The dynamic_cast above has proved the type, so the static_cast holds; release() hands
      // ownership over to the new unique_ptr.
      g->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(c.release())));
      // The pointer is fetched again because the old one refers to the transform that was just
      // replaced.
      t = g->transform;
    }
  }
  return ReadComponentFields(*t, j, ctx);
}

// Declared ahead because ApplyObjectMembers and ApplyOverrides call each other, once per level of
// nested child overrides.
bool ApplyOverrides(Scene& scene, GameObject* g, const Json& o, LoadContext& ctx);

// Accepts two forms. An object keyed by type name edits components that are already there and is
// taken only with mayReuse; a list adds new components, also on a prefab instance. A bad entry is
// skipped and the rest still read, so one load reports as many errors as it can.
bool ReadComponents(GameObject* g, const Json& list, LoadContext& ctx, bool mayReuse) {
  bool ok = true;
  if (list.is_object() && mayReuse) {
    // Overrides: {"TypeName": {fields}} on components the object already has.
    for (auto it = list.begin(); it != list.end(); ++it) {
      LoadContext::Scope s(ctx, it.key());
      Component* c = g->GetComponentByTypeName(it.key());
      if (!c) {
        ctx.Error("the object has no component of this type");
        ok = false;
        continue;
      }
      if (!it->is_object()) {
        ctx.Error("expected an object");
        ok = false;
        continue;
      }
      // The call stands before "&& ok" on purpose: the other way round, one earlier failure would
      // stop the remaining components from being read and checked.
      ok = ReadComponentFields(*c, *it, ctx) && ok;
    }
    return ok;
  }
  if (!list.is_array()) {
    ctx.Error("expected a list of components");
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope s(ctx, std::to_string(i));
    const Json& cj = list[i];
    const Json* type = jv::Member(cj, "type");
    std::string tn;
    if (!type || !jv::GetString(*type, tn)) {
      ctx.Error("a component needs a \"type\"");
      ok = false;
      continue;
    }
    const ComponentType* ct = FindComponentType(tn);
    if (!ct || !ct->create) {
      ctx.Error("unknown component type \"" + tn + "\"");
      ok = false;
      continue;
    }
    Component* c = g->AddComponent(ct->create());
    ok = ReadComponentFields(*c, cj, ctx) && ok;
  }
  return ok;
}

// Applies the members in the order the iteration yields them. With isOverride, g is a prefab
// instance or an object inside one, and "children" maps paths to further overrides instead of
// listing objects to create.
bool ApplyObjectMembers(Scene& scene, GameObject* g, const Json& j, LoadContext& ctx, bool isOverride) {
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "children" && !isOverride) continue;  // built after the components
    // BuildObject handles these two itself, so they must not reach the unknown-member error below.
    if (k == "prefab" || k == "overrides") continue;
    LoadContext::Scope s(ctx, k);
    if (k == "name") {
      if (!jv::GetString(*it, g->name)) {
        ctx.Error("expected a text");
        ok = false;
      }
    } else if (k == "tag") {
      if (!jv::GetString(*it, g->tag)) {
        ctx.Error("expected a text");
        ok = false;
      }
    } else if (k == "layer") {
      long long n;
      // The range passed is that of int, because the cast below would change a larger value such
      // as 3000000000.
      if (ReadSignedNumber(*it, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n, ctx))
        g->layer = static_cast<int>(n);
      else
        ok = false;
    } else if (k == "active") {
      bool on;
      if (jv::GetBool(*it, on)) g->SetActive(on);
      else {
        ctx.Error("expected true or false");
        ok = false;
      }
    } else if (k == "transform") {
      ok = ReadTransform(g, *it, ctx) && ok;
    } else if (k == "components") {
      ok = ReadComponents(g, *it, ctx, isOverride) && ok;
    } else if (k == "children" && isOverride) {
      // {"Child/Path": {overrides}} for objects inside a placed prefab.
      if (!it->is_object()) {
        ctx.Error("expected {\"Child/Path\": {...}}");
        ok = false;
        continue;
      }
      for (auto c = it->begin(); c != it->end(); ++c) {
        LoadContext::Scope s2(ctx, c.key());
        Transform* t = g->transform->Find(c.key());
        if (!t) {
          ctx.Error("no such child in the prefab");
          ok = false;
          continue;
        }
        // The child goes through the same member handling, so its own "children" paths start from
        // that child, not from g.
        ok = ApplyOverrides(scene, t->gameObject, *c, ctx) && ok;
      }
    } else {
      ctx.Error("unknown member of an object");
      ok = false;
    }
  }
  return ok;
}

// ctx.current points at g while its members are read and is then put back, since this call may be
// nested in the reading of an outer object.
bool ApplyOverrides(Scene& scene, GameObject* g, const Json& o, LoadContext& ctx) {
  if (!o.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  GameObject* prev = ctx.current;
  ctx.current = g;
  bool ok = ApplyObjectMembers(scene, g, o, ctx, true);
  ctx.current = prev;
  return ok;
}

// "." is the referring object and "./" or "../" start from it. Anything else is absolute: leading
// slashes are dropped, the first segment names a root and the rest is looked up below it.
// "/Canvas/Menu/Play" gives root "Canvas" and rest "Menu/Play".
GameObject* ResolvePath(const std::string& ref, GameObject* from, const std::vector<GameObject*>& roots) {
  if (ref == ".") return from;
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  if (ref.rfind("./", 0) == 0 || ref.rfind("../", 0) == 0) {
    if (!from) return nullptr;
    Transform* t = from->transform->Find(ref);
    return t ? t->gameObject : nullptr;
  }
  std::string_view p = ref;
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  size_t slash = p.find('/');
  std::string_view rootName = p.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  for (auto* r : roots) {
    if (r->name != rootName) continue;
    if (rest.empty()) return r;
    // When the path is absent here the loop goes on, because several roots may share a name.
    // Without a rest, the first root of that name wins.
    if (Transform* t = r->transform->Find(rest)) return t->gameObject;
  }
  return nullptr;
}

// Appends to the caller's list without clearing it; out may be null, and then the errors are only
// logged.
void ReportErrors(const std::vector<std::string>& errs, std::vector<std::string>* out) {
  for (auto& e : errs) Log::Alert(e);
  if (out) out->insert(out->end(), errs.begin(), errs.end());
}

}  // namespace

// Allocated without a matching delete, so no destructor runs at exit while the prefab cache and
// other statics are torn down.
Scene& TemplateScene() {
  static Scene* s = new Scene("Templates", true);  // lives for the process
  return *s;
}

// Returns nullptr only when there is nothing to build from: the value is not an object, or its
// prefab cannot be had. Other errors are left in ctx and the partly filled object is still
// returned, so that the caller can destroy it.
GameObject* BuildObject(Scene& scene, const Json& j, Transform* parent, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object");
    return nullptr;
  }
  GameObject* g = nullptr;
  if (const Json* pj = jv::Member(j, "prefab")) {
    std::string name;
    if (!jv::GetString(*pj, name)) {
      LoadContext::Scope s(ctx, "prefab");
      ctx.Error("expected a prefab name");
      return nullptr;
    }
    GameObject* original = LoadPrefab(name);
    if (!original) {
      LoadContext::Scope s(ctx, "prefab");
      ctx.Error("prefab \"" + name + "\" does not load");
      return nullptr;
    }
    Scene::BuildScope build(scene);
    g = scene.Instantiate(*original, parent, false);
    GameObject* prev = ctx.current;
    ctx.current = g;
    // The object's own members go first and "overrides" second, so where both set the same field
    // the value from "overrides" stays.
    bool ok = ApplyObjectMembers(scene, g, j, ctx, true);
    if (const Json* o = jv::Member(j, "overrides")) {
      LoadContext::Scope s(ctx, "overrides");
      ok = ApplyOverrides(scene, g, *o, ctx) && ok;
    }
    ctx.current = prev;
    return g;
  }
  Scene::BuildScope build(scene);
  g = scene.CreateGameObject("GameObject", parent);
  GameObject* prev = ctx.current;
  ctx.current = g;
  ApplyObjectMembers(scene, g, j, ctx, false);
  // Children wait until the object's own members are applied, because a "transform" member may
  // replace g->transform and the children must be attached to the final one.
  if (const Json* kids = jv::Member(j, "children")) {
    LoadContext::Scope s(ctx, "children");
    if (!kids->is_array()) {
      ctx.Error("expected a list of objects");
    } else {
      for (size_t i = 0; i < kids->size(); ++i) {
        LoadContext::Scope s2(ctx, std::to_string(i));
        // The result is not needed here: a child that fails leaves its error in ctx, and that
        // makes BuildDocument drop the whole tree.
        BuildObject(scene, (*kids)[i], g->transform, ctx);
      }
    }
  }
  ctx.current = prev;
  return g;
}

bool ResolvePending(LoadContext& ctx, const std::vector<GameObject*>& roots) {
  bool ok = true;
  // The list is moved out and cleared so that the loop works on its own copy, even if an assign
  // callback queues something in ctx.
  auto pending = std::move(ctx.pending);
  ctx.pending.clear();
  for (auto& p : pending) {
    GameObject* target = ResolvePath(p.ref, p.from, roots);
    if (!target) {
      ctx.errors.push_back(p.where + ": unresolved reference \"" + p.ref + "\"");
      ok = false;
      continue;
    }
    // The count shows whether assign explained its failure. If it added a message, the location is
    // put in front of that message; otherwise a general one is written.
    size_t before = ctx.errors.size();
    if (!p.assign(target, ctx)) {
      if (ctx.errors.size() == before)
        ctx.errors.push_back(p.where + ": \"" + p.ref + "\" has no " +
                             (p.component.empty() ? std::string("matching component") : p.component));
      else
        ctx.errors.back() = p.where + ": " + ctx.errors.back();
      ok = false;
    }
  }
  return ok;
}

namespace {
// Builds the roots of a scene or prefab document; on error destroys what was built.
bool BuildDocument(Scene& scene, const Json& doc, LoadContext& ctx, std::vector<GameObject*>& roots) {
  // Three shapes are accepted: an object with an "objects" member, a bare list of objects, or a
  // single object that is itself the root.
  const Json* objects = &doc;
  if (doc.is_object() && jv::Member(doc, "objects")) {
    objects = jv::Member(doc, "objects");
    ctx.path.push_back("objects");
  }
  if (objects->is_array()) {
    for (size_t i = 0; i < objects->size(); ++i) {
      LoadContext::Scope s(ctx, std::to_string(i));
      if (GameObject* g = BuildObject(scene, (*objects)[i], nullptr, ctx)) roots.push_back(g);
    }
  } else if (GameObject* g = BuildObject(scene, *objects, nullptr, ctx)) {
    roots.push_back(g);
  }
  if (objects != &doc) ctx.path.pop_back();
  // ResolvePath tries roots in order, so the document's own come first and win over objects of the
  // same name already in the scene. In a template scene the other roots are left out, which keeps
  // a prefab from referring to another prefab's original.
  std::vector<GameObject*> scope = roots;
  if (!scene.isTemplate())
    for (auto* r : scene.Roots())
      if (std::find(scope.begin(), scope.end(), r) == scope.end()) scope.push_back(r);
  ResolvePending(ctx, scope);
  // Checks the gathered errors rather than return values, so a fault deep inside one child also
  // discards every root of the document.
  if (!ctx.errors.empty()) {
    for (auto* r : roots) scene.DestroyImmediate(r);
    roots.clear();
    return false;
  }
  return true;
}

// Builds the original for name, or returns the cached result without looking at text. A second
// call with different text therefore changes nothing until the cache is cleared.
GameObject* BuildPrefab(const std::string& name, const std::string& text, const std::string& label,
                        std::vector<std::string>* errors) {
  auto& cache = PrefabCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  if (PrefabsLoading().count(name)) {
    ReportErrors({label + ": prefab includes itself"}, errors);
    // Nothing is cached here: the outer build of this name is still running and writes the entry
    // itself when it ends.
    return nullptr;
  }
  std::string perr;
  auto doc = ParseJson(text, &perr);
  if (!doc) {
    ReportErrors({label + ": not valid JSON: " + perr}, errors);
    cache[name] = nullptr;
    return nullptr;
  }
  PrefabsLoading().insert(name);
  LoadContext ctx;
  ctx.file = label;
  Scene& ts = TemplateScene();
  ctx.scene = &ts;
  std::vector<GameObject*> roots;
  bool ok = BuildDocument(ts, *doc, ctx, roots);
  PrefabsLoading().erase(name);
  if (ok && roots.size() != 1) {
    ctx.errors.push_back(label + ": a prefab has exactly one root object");
    // BuildDocument succeeded and so kept its roots; with none or several of them, they have to be
    // removed here.
    for (auto* r : roots) ts.DestroyImmediate(r);
    ok = false;
  }
  if (!ok) {
    ReportErrors(ctx.errors, errors);
    cache[name] = nullptr;
    return nullptr;
  }
  cache[name] = roots[0];
  return roots[0];
}
}  // namespace

// The cache is asked before the file is read, so prefabs registered through LoadPrefabText are
// found here without any file.
GameObject* LoadPrefab(const std::string& name) {
  auto& cache = PrefabCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto text = Resources::LoadText(name);
  if (!text) {
    Log::Alert("prefab \"" + name + "\" not found under " + Resources::Root());
    cache[name] = nullptr;
    return nullptr;
  }
  return BuildPrefab(name, *text, name + ".json", nullptr);
}

GameObject* LoadPrefabText(const std::string& name, const std::string& text, std::vector<std::string>* errors) {
  return BuildPrefab(name, text, name + ".json", errors);
}

// Pointers obtained from LoadPrefab before this call are invalid afterwards. Remembered failures
// are dropped too, so those prefabs are tried again.
void ClearPrefabCache() {
  for (auto& [n, g] : PrefabCache())
    if (g) TemplateScene().DestroyImmediate(g);
  PrefabCache().clear();
}

bool LoadSceneText(Scene& scene, const std::string& text, const std::string& label, std::vector<std::string>* errors) {
  std::string perr;
  auto doc = ParseJson(text, &perr);
  if (!doc) {
    ReportErrors({label + ": not valid JSON: " + perr}, errors);
    return false;
  }
  LoadContext ctx;
  ctx.file = label;
  ctx.scene = &scene;
  std::vector<GameObject*> roots;
  if (!BuildDocument(scene, *doc, ctx, roots)) {
    ReportErrors(ctx.errors, errors);
    return false;
  }
  // Waking comes last, when all references of the document are resolved, so an Awake can rely on
  // objects further down the document.
  for (auto* r : roots) scene.AwakeTree(r);
  return true;
}

bool LoadSceneAsset(Scene& scene, const std::string& name, std::vector<std::string>* errors) {
  // For the name "menu" the asset is "scenes/menu" and messages carry the label
  // "scenes/menu.json".
  std::string asset = "scenes/" + name;
  auto text = Resources::LoadText(asset);
  if (!text) {
    ReportErrors({"scene \"" + name + "\" not found under " + Resources::Root()}, errors);
    return false;
  }
  return LoadSceneText(scene, *text, asset + ".json", errors);
}

}  // namespace zorbly
