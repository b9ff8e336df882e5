#pragma once
// Reflected fields and methods, so scene data can configure components by name.
//
//   static const bool registered = RegisterComponent<Basket>("Basket", [](FieldList<Basket>& f) {
//     f.Add("points", &Basket::points);
//     f.Add("rim", &Basket::rim);            // Ref<GameObject>: {"ref": "./Rim"} or {"prefab": "..."}
//     f.Method("OnPressed", &Basket::OnPressed);
//   });
//
// Base classes share their fields with a template helper that takes FieldList<Derived>&.
// Records (plain structs inside lists) expose `template <class L> static void Reflect(L& f)`.
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/scene/GameObject.h"

namespace zorbly {

using Json = nlohmann::ordered_json;
// Original → copy, for the objects and components of one Instantiate. A flat list in the
// order of the Adds: cheaper to build than a hash map for the few dozen entries a prefab has.
// Each original remembers its entry's index (Object::remapSlot_), so finding it is one read
// and one check; an object that was never added (or was added to another map since) fails the
// check and is not found.
class RemapMap {
 public:
  using Entry = std::pair<const Object*, Object*>;
  void reserve(size_t n) { v_.reserve(n); }
  void clear() { v_.clear(); }
  size_t capacity() const { return v_.capacity(); }
  void Add(const Object* from, Object* to) {
    from->remapSlot_ = static_cast<unsigned>(v_.size());
    v_.emplace_back(from, to);
  }
  std::vector<Entry>::const_iterator find(const Object* from) const {
    size_t i = from->remapSlot_;
    return i < v_.size() && v_[i].first == from ? v_.begin() + static_cast<long>(i) : v_.end();
  }
  std::vector<Entry>::const_iterator end() const { return v_.end(); }
  size_t size() const { return v_.size(); }

 private:
  std::vector<Entry> v_;
};

// Thin, non-template views of JSON so this header stays light.
namespace jv {
bool IsNull(const Json& j);
bool IsObject(const Json& j);
bool IsArray(const Json& j);
bool IsString(const Json& j);
bool IsNumber(const Json& j);
bool IsBool(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t i);
const Json* Member(const Json& j, std::string_view key);
std::vector<std::string_view> Keys(const Json& j);
bool GetNumber(const Json& j, double& out);
bool GetString(const Json& j, std::string& out);
bool GetBool(const Json& j, bool& out);
std::string Dump(const Json& j);
}  // namespace jv

class Scene;

// Everything a field reader needs: where it is (for messages), and the deferred references.
struct LoadContext {
  std::string file;
  std::vector<std::string> path;
  std::vector<std::string> errors;
  GameObject* current = nullptr;  // the object whose component is being read
  Scene* scene = nullptr;
  struct PendingRef {
    std::string ref;        // "/Root/Child", "./Child" or "." (relative to `from`)
    std::string component;  // optional component type name
    std::string where;      // file and JSON path, for the error message
    GameObject* from = nullptr;
    std::function<bool(GameObject* target, LoadContext& ctx)> assign;
  };
  std::vector<PendingRef> pending;

  void Error(const std::string& msg);
  std::string Where() const;
  struct Scope {
    Scope(LoadContext& c, std::string seg) : ctx(c) { ctx.path.push_back(std::move(seg)); }
    ~Scope() { ctx.path.pop_back(); }
    LoadContext& ctx;
  };
};

// Prefab originals, parsed once and kept in a template scene; nullptr (logged) on failure.
GameObject* LoadPrefab(const std::string& name);

template <class T, class Enable = void>
struct FieldCodec;  // static bool Read(const Json&, T&, LoadContext&); static void Remap(T&, const RemapMap&);

// What a field holds, for tools and tests that walk the table (the copy test writes a
// value of each kind).
enum class FieldKind { Number, Bool, Text, Enum, Vector2, Vector3, Color, List, Record, Ref, Action, Other };

struct Reflected;
struct EnumInfo;

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Other;
  FieldKind element = FieldKind::Other;  // a list's elements
  const Reflected* record = nullptr;     // the fields of a record (or of a list's records)
  const EnumInfo* enumInfo = nullptr;    // the values of an enumeration (or of a list's)
  std::function<bool(void* owner, const Json& value, LoadContext& ctx)> read;
  std::function<void(void* owner, const RemapMap& map)> remap;  // empty when nothing to remap
  // True when the copy's value is the original's, references compared through `map`
  // (original → copy) the way Instantiate remaps them.
  std::function<bool(const void* copy, const void* original, const RemapMap& map)> same;
};

template <class T, class Enable = void>
struct FieldTraits;  // static constexpr FieldKind kKind; static bool Same(const T&, const T&, const RemapMap&)

using MethodArg = std::variant<std::monostate, long long, double, bool, std::string>;
struct MethodInfo {
  std::string name;
  int argKind = 0;  // 0 none, 1 int, 2 float, 3 bool, 4 text
  std::function<void(Component& target, const MethodArg& arg)> call;
  // What the parameter holds: integers argMin..argMax (kind 1), magnitudes up to argMaxMagnitude (kind 2).
  long long argMin = 0, argMax = 0;
  double argMaxMagnitude = 0;
};

// A method argument converted to the parameter's type; values it cannot hold are clamped to
// its range (scene data is refused at load; animation events and code may still pass them).
long long MethodArgToInteger(const MethodArg& a, long long lo, long long hi);
double MethodArgToNumber(const MethodArg& a, double maxMagnitude);

// Writes one reflected field of an original into a copy (both of the registered type). The
// copies of a type's fields sit apart from the field table, packed, as a prefab copy walks
// them for every component.
struct FieldCopy {
  void (*run)(void* copy, const void* original, const FieldCopy& self);
  alignas(void*) unsigned char member[2 * sizeof(void*)];  // the member pointer
};

struct Reflected {
  std::vector<FieldInfo> fields;
  std::vector<FieldCopy> copies;  // one a field, in the order of `fields`
  std::vector<MethodInfo> methods;
  const FieldInfo* FindField(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* FindMethod(std::string_view n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

template <class T>
struct RecordFields;  // the fields of a record type, below

template <class Owner>
class FieldList {
 public:
  explicit FieldList(Reflected& r) : r_(r) {}
  template <class V, class Base>
  FieldList& Add(std::string name, V Base::*member) {
    static_assert(std::is_base_of_v<Base, Owner>);
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* o, const Json& j, LoadContext& ctx) {
      return FieldCodec<V>::Read(j, static_cast<Owner*>(o)->*member, ctx);
    };
    if constexpr (FieldCodec<V>::kHasRefs)
      f.remap = [member](void* o, const RemapMap& m) { FieldCodec<V>::Remap(static_cast<Owner*>(o)->*member, m); };
    r_.copies.push_back({&CopyMember<V, Base>, {}});
    static_assert(sizeof(member) <= sizeof(FieldCopy::member));
    std::memcpy(r_.copies.back().member, &member, sizeof(member));
    f.same = [member](const void* copy, const void* original, const RemapMap& m) {
      return FieldTraits<V>::Same(static_cast<const Owner*>(copy)->*member, static_cast<const Owner*>(original)->*member, m);
    };
    f.kind = FieldTraits<V>::kKind;
    if constexpr (FieldTraits<V>::kKind == FieldKind::List) {
      using E = typename V::value_type;
      f.element = FieldTraits<E>::kKind;
      if constexpr (FieldTraits<E>::kKind == FieldKind::Record) f.record = &RecordFields<E>::Get();
      if constexpr (FieldTraits<E>::kKind == FieldKind::Enum) f.enumInfo = &EnumInfoOf(E{});
    } else if constexpr (FieldTraits<V>::kKind == FieldKind::Record) {
      f.record = &RecordFields<V>::Get();
    } else if constexpr (FieldTraits<V>::kKind == FieldKind::Enum) {
      f.enumInfo = &EnumInfoOf(V{});
    }
    r_.fields.push_back(std::move(f));
    return *this;
  }
  template <class Base>
  FieldList& Method(std::string name, void (Base::*m)()) {
    r_.methods.push_back({std::move(name), 0, [m](Component& c, const MethodArg&) { (Cast(c).*m)(); }});
    return *this;
  }
  template <class Base, class A>
  FieldList& Method(std::string name, void (Base::*m)(A)) {
    using D = std::decay_t<A>;
    MethodInfo mi;
    mi.name = std::move(name);
    if constexpr (std::is_same_v<D, bool>) {
      mi.argKind = 3;
      mi.call = [m](Component& c, const MethodArg& a) { (Cast(c).*m)(std::holds_alternative<bool>(a) && std::get<bool>(a)); };
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
      using I = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>, std::type_identity<D>>::type;
      mi.argKind = 1;
      mi.argMin = static_cast<long long>(std::numeric_limits<I>::min());
      mi.argMax = static_cast<unsigned long long>(std::numeric_limits<I>::max()) >
                          static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                      ? std::numeric_limits<long long>::max()
                      : static_cast<long long>(std::numeric_limits<I>::max());
      mi.call = [m, lo = mi.argMin, hi = mi.argMax](Component& c, const MethodArg& a) {
        (Cast(c).*m)(static_cast<D>(static_cast<I>(MethodArgToInteger(a, lo, hi))));
      };
    } else if constexpr (std::is_floating_point_v<D>) {
      mi.argKind = 2;
      mi.argMaxMagnitude = static_cast<double>(std::numeric_limits<D>::max());
      mi.call = [m, mag = mi.argMaxMagnitude](Component& c, const MethodArg& a) {
        (Cast(c).*m)(static_cast<D>(MethodArgToNumber(a, mag)));
      };
    } else {
      static_assert(std::is_same_v<D, std::string>, "method arguments: none, integer, float, bool or text");
      mi.argKind = 4;
      mi.call = [m](Component& c, const MethodArg& a) {
        (Cast(c).*m)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
      };
    }
    r_.methods.push_back(std::move(mi));
    return *this;
  }

 private:
  static Owner& Cast(Component& c) { return static_cast<Owner&>(c); }
  template <class V, class Base>
  static void CopyMember(void* to, const void* from, const FieldCopy& self) {
    V Base::*member;
    std::memcpy(&member, self.member, sizeof(member));
    static_cast<Owner*>(to)->*member = static_cast<const Owner*>(from)->*member;
  }
  Reflected& r_;
};

// Component types by name, for scene data.
const ComponentType* FindComponentType(std::string_view name);
void RegisterComponentType(ComponentType* t);
std::vector<const ComponentType*> RegisteredComponentTypes();  // by name
void RemapReflectedRefs(Component& c, const RemapMap& map);
// A prefab copy of a registered component: a default-constructed one of the same type with
// every reflected field written from the original (references still pointing where the
// original's do; Instantiate remaps them and then calls OnCloned).
std::unique_ptr<Component> CloneReflected(const Component& original);
bool ReadComponentFields(Component& c, const Json& obj, LoadContext& ctx);  // every member but "type"

template <class T>
bool RegisterComponent(std::string name, void (*reflect)(FieldList<T>&) = nullptr) {
  ComponentType& t = ComponentTypeOf<T>::Get();
  t.name = std::move(name);
  static Reflected r;
  t.reflected = &r;
  t.clone = &CloneReflected;
  if (reflect) {
    FieldList<T> fl(r);
    reflect(fl);
  }
  RegisterComponentType(&t);
  return true;
}

// ---- codecs for value types ------------------------------------------------------------

bool ReadNumber(const Json& j, double& out, LoadContext& ctx);
// Scene numbers are checked against their field: a fraction for an integer, a value the field
// cannot hold (3000000000 for an int, -1 for an unsigned, 1e72 for a float) is an error with
// the file and path, never a silent wrap or an undefined conversion.
bool ReadSignedNumber(const Json& j, long long lo, long long hi, long long& out, LoadContext& ctx);
bool ReadUnsignedNumber(const Json& j, unsigned long long hi, unsigned long long& out, LoadContext& ctx);
// A finite number whose magnitude is at most `maxMagnitude` (a float's largest, say).
bool ReadFiniteNumber(const Json& j, double maxMagnitude, double& out, LoadContext& ctx);
bool ReadFloatNumber(const Json& j, float& out, LoadContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, T& v, LoadContext& ctx) {
    if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      long long x;
      if (!ReadSignedNumber(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), x, ctx)) return false;
      v = static_cast<T>(x);
    } else if constexpr (std::is_integral_v<T>) {
      unsigned long long x;
      if (!ReadUnsignedNumber(j, std::numeric_limits<T>::max(), x, ctx)) return false;
      v = static_cast<T>(x);
    } else {
      double d;
      if (!ReadFiniteNumber(j, static_cast<double>(std::numeric_limits<T>::max()), d, ctx)) return false;
      v = static_cast<T>(d);
    }
    return true;
  }
};

template <>
struct FieldCodec<bool> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, bool& v, LoadContext& ctx);
};
template <>
struct FieldCodec<std::string> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, std::string& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector2> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, Vector2& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, Vector3& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, Color& v, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr bool kHasRefs = FieldCodec<T>::kHasRefs;
  static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!jv::IsArray(j)) {
      ctx.Error("expected a list");
      return false;
    }
    size_t n = jv::Size(j);
    v.clear();
    v.resize(n);  // sized first: deferred references keep pointers into it
    bool ok = true;
    for (size_t i = 0; i < n; ++i) {
      LoadContext::Scope s(ctx, std::to_string(i));
      ok = FieldCodec<T>::Read(jv::At(j, i), v[i], ctx) && ok;
    }
    return ok;
  }
  static void Remap(std::vector<T>& v, const RemapMap& m) {
    if constexpr (kHasRefs)
      for (auto& e : v) FieldCodec<T>::Remap(e, m);
  }
};

// ---- enumerations by name --------------------------------------------------------------

struct EnumInfo {
  std::vector<std::pair<std::string, int>> values;
  const char* NameOf(int v) const;
  bool ValueOf(std::string_view name, int& out) const;
  static EnumInfo Parse(const char* declaration);  // "A, B = 3, C"
};

// Declares `enum class Name { ... }` whose value names are known at run time:
// ToString(Name::A) == "A", TryParse("A", out).
#define ZORBLY_ENUM(Name, ...)                                                    \
  enum class Name : int { __VA_ARGS__ };                                          \
  inline const ::zorbly::EnumInfo& EnumInfoOf(Name) {                             \
    static const ::zorbly::EnumInfo info = ::zorbly::EnumInfo::Parse(#__VA_ARGS__); \
    return info;                                                                  \
  }                                                                               \
  inline std::string ToString(Name v) { return EnumInfoOf(v).NameOf(static_cast<int>(v)); }

template <class E>
bool TryParseEnum(std::string_view text, E& out) {
  int v;
  if (!EnumInfoOf(E{}).ValueOf(text, v)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, E& v, LoadContext& ctx) {
    std::string s;
    if (jv::GetString(j, s)) {
      if (TryParseEnum(s, v)) return true;
      ctx.Error("unknown value \"" + s + "\"");
      return false;
    }
    if (jv::IsNumber(j)) {
      // A value by number must be one the enumeration declares.
      long long n;
      if (!ReadSignedNumber(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n, ctx)) return false;
      if (!EnumInfoOf(E{}).NameOf(static_cast<int>(n))[0]) {
        ctx.Error(std::to_string(n) + " is not a value of this enumeration");
        return false;
      }
      v = static_cast<E>(static_cast<int>(n));
      return true;
    }
    ctx.Error("expected an enumeration name");
    return false;
  }
};

// ---- nested records --------------------------------------------------------------------

template <class T>
struct RecordFields {
  static const Reflected& Get() {
    static const Reflected r = [] {
      Reflected rr;
      FieldList<T> fl(rr);
      T::Reflect(fl);
      return rr;
    }();
    return r;
  }
};

bool ReadRecord(void* obj, const Reflected& r, const Json& j, LoadContext& ctx);
void RemapRecord(void* obj, const Reflected& r, const RemapMap& m);

template <class T>
struct FieldCodec<T, std::void_t<decltype(&T::template Reflect<FieldList<T>>)>> {
  static constexpr bool kHasRefs = true;  // cheap to walk; records may hold references
  static bool Read(const Json& j, T& v, LoadContext& ctx) { return ReadRecord(&v, RecordFields<T>::Get(), j, ctx); }
  static void Remap(T& v, const RemapMap& m) { RemapRecord(&v, RecordFields<T>::Get(), m); }
};

// ---- references to scene objects and prefabs -------------------------------------------

// Reads {"ref": path, "component": Type} (deferred), {"prefab": name, "component": Type}, or null.
// `assign` gets the object (and must pick the component); returns false when it does not fit.
bool ReadObjectRef(const Json& j, LoadContext& ctx, std::function<bool(GameObject*, LoadContext&)> assign,
                   std::function<void()> clear);
Component* PickComponent(GameObject* g, const std::string& typeName);

template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kHasRefs = true;
  static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    Ref<T>* slot = &v;
    std::string comp;
    if (const Json* c = jv::IsObject(j) ? jv::Member(j, "component") : nullptr) jv::GetString(*c, comp);
    return ReadObjectRef(
        j, ctx,
        [slot, comp](GameObject* g, LoadContext&) -> bool {
          if constexpr (std::is_same_v<T, GameObject>) {
            *slot = g;
            return true;
          } else if constexpr (std::is_same_v<T, Transform>) {
            *slot = g->transform;
            return true;
          } else {
            T* t = comp.empty() ? g->GetComponent<T>() : dynamic_cast<T*>(PickComponent(g, comp));
            if (!t) return false;
            *slot = t;
            return true;
          }
        },
        [slot] { slot->reset(); });
  }
  static void Remap(Ref<T>& v, const RemapMap& m) {
    T* cur = v.get();
    if (!cur) return;
    auto it = m.find(static_cast<const Object*>(cur));
    if (it != m.end()) v = FastCast<T>(it->second);
  }
};

// ---- UI event bindings -----------------------------------------------------------------

// A list of calls configured in data (target component + reflected method + argument) plus
// listeners added by code. Used by buttons, toggles and the like.
struct ActionBinding {
  Ref<Component> target;
  std::string method;
  MethodArg arg;
  const MethodInfo* info = nullptr;
};

class ActionEvent {
 public:
  std::vector<ActionBinding> bindings;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke() const;
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldCodec<ActionEvent> {
  static constexpr bool kHasRefs = true;
  static bool Read(const Json& j, ActionEvent& v, LoadContext& ctx);
  static void Remap(ActionEvent& v, const RemapMap& m);
};

// ---- field kinds and comparison ----------------------------------------------------------

// Values compare with ==; the specialisations below cover lists, records, references and
// event bindings.
template <class T, class Enable>
struct FieldTraits {
  static constexpr FieldKind kKind = std::is_same_v<T, bool>          ? FieldKind::Bool
                                     : std::is_enum_v<T>              ? FieldKind::Enum
                                     : std::is_arithmetic_v<T>        ? FieldKind::Number
                                     : std::is_same_v<T, std::string> ? FieldKind::Text
                                     : std::is_same_v<T, Vector2>     ? FieldKind::Vector2
                                     : std::is_same_v<T, Vector3>     ? FieldKind::Vector3
                                     : std::is_same_v<T, Color>       ? FieldKind::Color
                                                                      : FieldKind::Other;
  static bool Same(const T& a, const T& b, const RemapMap&) { return a == b; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static bool Same(const std::vector<T>& a, const std::vector<T>& b, const RemapMap& m) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!FieldTraits<T>::Same(a[i], b[i], m)) return false;
    return true;
  }
};

bool SameRecord(const void* copy, const void* original, const Reflected& r, const RemapMap& m);

template <class T>
struct FieldTraits<T, std::void_t<decltype(&T::template Reflect<FieldList<T>>)>> {
  static constexpr FieldKind kKind = FieldKind::Record;
  static bool Same(const T& a, const T& b, const RemapMap& m) { return SameRecord(&a, &b, RecordFields<T>::Get(), m); }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr FieldKind kKind = FieldKind::Ref;
  static bool Same(const Ref<T>& copy, const Ref<T>& original, const RemapMap& m) {
    T* o = original.get();
    if (!o) return copy.get() == nullptr;
    auto it = m.find(static_cast<const Object*>(o));
    return copy.get() == (it != m.end() ? FastCast<T>(it->second) : o);
  }
};

bool SameAction(const ActionEvent& copy, const ActionEvent& original, const RemapMap& m);

template <>
struct FieldTraits<ActionEvent> {
  static constexpr FieldKind kKind = FieldKind::Action;
  static bool Same(const ActionEvent& a, const ActionEvent& b, const RemapMap& m) { return SameAction(a, b, m); }
};

}  // namespace zorbly
