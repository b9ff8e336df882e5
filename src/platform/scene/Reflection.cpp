/*
 * Reads components from JSON through their reflected field tables, and uses the same tables to
 * clone, compare and remap them. ReadComponentFields matches each JSON key to a field, whose
 * reader checks the value's type and range before storing it. Failures are added to the shared
 * LoadContext with their path and turn the result false, while the remaining fields are still
 * read. A reference given as a path is only queued in the context, with a callback that assigns it
 * later, so a successful read does not yet mean that every reference is bound.
 */
#include "platform/scene/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/io/Json.h"
#include "platform/io/Log.h"

namespace zorbly {

// ---- JSON views ------------------------------------------------------------------------

namespace jv {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsObject(const Json& j) { return j.is_object(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsString(const Json& j) { return j.is_string(); }
bool IsNumber(const Json& j) { return j.is_number(); }
bool IsBool(const Json& j) { return j.is_boolean(); }
// Scalars count as 0, so a caller can loop up to Size without testing the kind first.
size_t Size(const Json& j) { return j.is_array() || j.is_object() ? j.size() : 0; }
// The index is not checked here; keep it below Size(j).
const Json& At(const Json& j, size_t i) { return j[i]; }
// Null means either a missing key or a value that is no object. The result points into j and must
// not outlive it.
const Json* Member(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(key));
  return it == j.end() ? nullptr : &*it;
}
// The views refer to key text held by j, so they are good only while j lives unchanged.
std::vector<std::string_view> Keys(const Json& j) {
  std::vector<std::string_view> k;
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) k.emplace_back(it.key());
  return k;
}
// The getters leave `out` untouched on a mismatch, which lets callers preset a default and ignore
// the result.
bool GetNumber(const Json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}
bool GetString(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool GetBool(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
std::string Dump(const Json& j) { return j.dump(); }
}  // namespace jv

// ---- context ---------------------------------------------------------------------------

std::string LoadContext::Where() const {
  // With file "a.json" and path {"items", "2"} this gives "a.json: /items/2"; an empty path gives
  // "a.json: /".
  std::string p;
  for (auto& s : path) p += "/" + s;
  return file + ": " + (p.empty() ? "/" : p);
}

// The position is taken at the moment of the call, so report while the Scope of the offending key
// is still open.
void LoadContext::Error(const std::string& msg) { errors.push_back(Where() + ": " + msg); }

// ---- registry --------------------------------------------------------------------------

namespace {
// A function-local static, because registrations run from static initialisers and may come before
// this translation unit's own globals are set up. The transparent std::less<> allows look-ups by
// string_view without building a string.
std::map<std::string, ComponentType*, std::less<>>& Registry() {
  static std::map<std::string, ComponentType*, std::less<>> r;
  return r;
}
}  // namespace

// The registry keeps the bare pointer, so the type must outlive all look-ups. Registering a name
// again replaces the earlier entry.
void RegisterComponentType(ComponentType* t) { Registry()[t->name] = t; }

// Comes out sorted by name, since it follows the map's order, and not in order of registration.
std::vector<const ComponentType*> RegisteredComponentTypes() {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : Registry()) out.push_back(t);
  return out;
}

const ComponentType* FindComponentType(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

// The transform's own fields, shared with its subclasses.
static const bool kTransformRegistered =
    RegisterComponent<Transform>("Transform", [](FieldList<Transform>& f) { Transform::ReflectPose(f); });


// Does nothing for a component without reflection data; fields that have no remap function are
// skipped.
void RemapReflectedRefs(Component& c, const RemapMap& map) {
  if (!c.type() || !c.type()->reflected) return;
  for (auto& f : c.type()->reflected->fields)
    if (f.remap) f.remap(&c, map);
}

// Returns null when the type has no factory or no reflection data, so the caller must handle that
// case. Only what the type's copy list names is carried over from the original. No RemapMap is
// involved: redirecting references is the separate pass of RemapReflectedRefs.
std::unique_ptr<Component> CloneReflected(const Component& original) {
  const ComponentType* t = original.type();
  if (!t || !t->create || !t->reflected) return nullptr;
  std::unique_ptr<Component> c = t->create();
  for (const FieldCopy& f : t->reflected->copies) f.run(c.get(), &original, f);
  return c;
}

// The map is handed to each field's comparison so that references can be compared through it. Both
// pointers must be to records of the type that r describes.
bool SameRecord(const void* copy, const void* original, const Reflected& r, const RemapMap& m) {
  for (auto& f : r.fields)
    if (!f.same(copy, original, m)) return false;
  return true;
}

// Bindings are compared pairwise, so the same bindings in another order count as different.
// Listeners added at run time are not looked at.
bool SameAction(const ActionEvent& copy, const ActionEvent& original, const RemapMap& m) {
  if (copy.bindings.size() != original.bindings.size()) return false;
  for (size_t i = 0; i < copy.bindings.size(); ++i) {
    const ActionBinding& a = copy.bindings[i];
    const ActionBinding& b = original.bindings[i];
    if (a.method != b.method || !(a.arg == b.arg) || a.info != b.info ||
        !FieldTraits<Ref<Component>>::Same(a.target, b.target, m))
      return false;
  }
  return true;
}

// Fields that the JSON does not mention keep the value they had. An unknown key is an error but
// does not stop the loop, so one load reports the problems of all fields.
bool ReadRecord(void* obj, const Reflected& r, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object");
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope s(ctx, it.key());
    const FieldInfo* f = r.FindField(it.key());
    if (!f) {
      ctx.Error("unknown field");
      ok = false;
      continue;
    }
    // The read stands left of && on purpose: with `ok` first, one failure would stop every later
    // field from being read.
    ok = f->read(obj, *it, ctx) && ok;
  }
  return ok;
}

// obj must be of the type that r describes, as the remap functions get it as a bare void*.
void RemapRecord(void* obj, const Reflected& r, const RemapMap& m) {
  for (auto& f : r.fields)
    if (f.remap) f.remap(obj, m);
}

// obj must already be known to be a JSON object, since the loop asks for keys. A component without
// reflection data still accepts "type" and "enabled"; any other key is then reported as unknown.
bool ReadComponentFields(Component& c, const Json& obj, LoadContext& ctx) {
  const Reflected* r = c.type() ? c.type()->reflected : nullptr;
  bool ok = true;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    // Not a field of the component, so it must be skipped before the look-up would report it as
    // unknown.
    if (it.key() == "type") continue;
    LoadContext::Scope s(ctx, it.key());
    if (it.key() == "enabled") {
      // Stays true if the value is no boolean, so SetEnabled then gets true while the load is
      // still reported as failed.
      bool on = true;
      if (!jv::GetBool(*it, on)) {
        ctx.Error("expected true or false");
        ok = false;
      }
      c.SetEnabled(on);
      continue;
    }
    const FieldInfo* f = r ? r->FindField(it.key()) : nullptr;
    if (!f) {
      ctx.Error("unknown field of " + (c.type() ? c.type()->name : std::string("?")));
      ok = false;
      continue;
    }
    ok = f->read(&c, *it, ctx) && ok;
  }
  // Runs even when some fields failed. References queued by ReadObjectRef are not assigned yet at
  // this point, so the hook must not count on them.
  c.OnFieldsLoaded();
  return ok;
}

// ---- value codecs ----------------------------------------------------------------------

bool ReadNumber(const Json& j, double& out, LoadContext& ctx) {
  // Takes any JSON number with no range check; the readers below add limits.
  if (jv::GetNumber(j, out)) return true;
  ctx.Error("expected a number");
  return false;
}

namespace {

// 2^63 and 2^64 are exact doubles; every double below them converts to the integer type.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// One JSON integer, as a sign and a magnitude, so no range is lost on the way.
struct WholeNumber {
  // Zero is kept non-negative; ToSigned relies on it when it subtracts 1 from a negative number's
  // magnitude.
  bool negative = false;
  unsigned long long magnitude = 0;
};

// For 300 and the range "0 to 255" the text is: number 300 is out of range for this field (0 to
// 255). An empty range drops the brackets.
std::string OutOfRange(const Json& j, const std::string& range) {
  return "number " + jv::Dump(j) + " is out of range for this field" + (range.empty() ? "" : " (" + range + ")");
}

// Accepts whole numbers however they are written: 3.0 gives 3, while 3.5 fails with "expected an
// integer". On failure `why` holds the reason and w is left alone.
bool ToWholeNumber(const Json& j, WholeNumber& w, std::string& why) {
  // Must come before the signed test, which is also true for unsigned values: reading one above
  // the long long maximum as long long would change its value.
  if (j.is_number_unsigned()) {
    w = {false, j.get<unsigned long long>()};
    return true;
  }
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    w.negative = v < 0;
    // -(v + 1) + 1 avoids negating the smallest long long.
    w.magnitude = v < 0 ? static_cast<unsigned long long>(-(v + 1)) + 1 : static_cast<unsigned long long>(v);
    return true;
  }
  if (!j.is_number()) {
    why = "expected a number";
    return false;
  }
  double d = j.get<double>();
  if (!std::isfinite(d) || d != std::trunc(d)) {
    why = "expected an integer";
    return false;
  }
  double m = std::fabs(d);
  // Converting a double of 2^64 or more to unsigned long long is undefined, so this check has to
  // precede the cast.
  if (m >= kTwo64) {
    why = OutOfRange(j, "");
    return false;
  }
  // The m > 0 test turns -0.0 into a plain zero.
  w = {d < 0 && m > 0, static_cast<unsigned long long>(m)};
  return true;
}

// For the range -128 to 127, loMag is 128 and hiMag is 127: -128 passes, while -129 and 128 fail.
// `out` is written only on success.
bool ToSigned(const Json& j, long long lo, long long hi, long long& out, std::string& why) {
  WholeNumber w;
  if (!ToWholeNumber(j, w, why)) return false;
  // Magnitudes compared unsigned: lo and hi may be the extremes of long long.
  unsigned long long loMag = lo < 0 ? static_cast<unsigned long long>(-(lo + 1)) + 1 : 0;
  unsigned long long hiMag = hi > 0 ? static_cast<unsigned long long>(hi) : 0;
  // Gives a positive lower bound its effect: with lo = 1, a JSON 0 has magnitude 0 and is refused.
  unsigned long long loPositive = lo > 0 ? static_cast<unsigned long long>(lo) : 0;
  bool fits = w.negative ? lo < 0 && w.magnitude <= loMag : hi >= 0 && w.magnitude <= hiMag && w.magnitude >= loPositive;
  if (!fits) {
    why = OutOfRange(j, std::to_string(lo) + " to " + std::to_string(hi));
    return false;
  }
  // Subtracting 1 before the cast and again after negating keeps magnitude 2^63 within range all
  // the way, ending at the smallest long long.
  out = w.negative ? -static_cast<long long>(w.magnitude - 1) - 1 : static_cast<long long>(w.magnitude);
  return true;
}

// The limit applies to both signs, and the limit itself is accepted.
bool ToFinite(const Json& j, double maxMagnitude, double& out, std::string& why) {
  if (!j.is_number()) {
    why = "expected a number";
    return false;
  }
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > maxMagnitude) {
    why = OutOfRange(j, "");
    return false;
  }
  out = d;
  return true;
}

}  // namespace

// ToSigned hands back its reason as text instead of reporting it, because action bindings use it
// too, from a callback that words its own error.
bool ReadSignedNumber(const Json& j, long long lo, long long hi, long long& out, LoadContext& ctx) {
  std::string why;
  if (ToSigned(j, lo, hi, out, why)) return true;
  ctx.Error(why);
  return false;
}

// Works on the magnitude rather than on a long long, so hi may be as large as the unsigned long
// long maximum.
bool ReadUnsignedNumber(const Json& j, unsigned long long hi, unsigned long long& out, LoadContext& ctx) {
  WholeNumber w;
  std::string why;
  if (!ToWholeNumber(j, w, why)) {
    ctx.Error(why);
    return false;
  }
  if (w.negative || w.magnitude > hi) {
    ctx.Error(OutOfRange(j, "0 to " + std::to_string(hi)));
    return false;
  }
  out = w.magnitude;
  return true;
}

bool ReadFiniteNumber(const Json& j, double maxMagnitude, double& out, LoadContext& ctx) {
  std::string why;
  if (ToFinite(j, maxMagnitude, out, why)) return true;
  ctx.Error(why);
  return false;
}

bool ReadFloatNumber(const Json& j, float& out, LoadContext& ctx) {
  double d;
  // Limiting to the largest float first keeps the narrowing cast defined; digits beyond float
  // precision are still rounded away.
  if (!ReadFiniteNumber(j, static_cast<double>(std::numeric_limits<float>::max()), d, ctx)) return false;
  out = static_cast<float>(d);
  return true;
}

// Unlike the JSON readers this never fails: it saturates. 3.9 becomes 3, 1e30 becomes hi, and NaN
// or an argument that is no number starts from 0 before clamping. lo must not exceed hi.
long long MethodArgToInteger(const MethodArg& a, long long lo, long long hi) {
  long long v = 0;
  if (const long long* i = std::get_if<long long>(&a)) {
    v = *i;
  } else if (const double* d = std::get_if<double>(&a)) {
    // Casting NaN or a double outside long long's range is undefined, so those cases are settled
    // before the cast.
    if (std::isnan(*d)) v = 0;
    else if (*d <= -kTwo63) v = std::numeric_limits<long long>::min();
    else if (*d >= kTwo63) v = std::numeric_limits<long long>::max();
    else v = static_cast<long long>(*d);
  }
  return std::clamp(v, lo, hi);
}

// Infinities end at the limit with their sign and NaN becomes 0. maxMagnitude must not be
// negative, or the clamp bounds would be reversed.
double MethodArgToNumber(const MethodArg& a, double maxMagnitude) {
  double v = 0;
  if (const double* d = std::get_if<double>(&a)) v = std::isnan(*d) ? 0 : *d;
  else if (const long long* i = std::get_if<long long>(&a)) v = static_cast<double>(*i);
  return std::clamp(v, -maxMagnitude, maxMagnitude);
}

bool FieldCodec<bool>::Read(const Json& j, bool& v, LoadContext& ctx) {
  if (jv::GetBool(j, v)) return true;
  ctx.Error("expected true or false");
  return false;
}

bool FieldCodec<std::string>::Read(const Json& j, std::string& v, LoadContext& ctx) {
  if (jv::GetString(j, v)) return true;
  ctx.Error("expected a text");
  return false;
}

namespace {
// `out` needs room for maxN values. Elements missing from a shorter list keep what the caller
// preset, which is how defaults work. Earlier elements may already be written when a later one
// fails, so callers pass a local array and not the field itself.
bool ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, LoadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) {
    ctx.Error(std::string("expected ") + what);
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      ctx.Error(std::string("expected ") + what);
      return false;
    }
    // Opened after the type check, so a wrong type is reported at the list's path and a range
    // error at the element's own path.
    LoadContext::Scope s(ctx, std::to_string(i));
    if (!ReadFloatNumber(j[i], out[i], ctx)) return false;
  }
  return true;
}
}  // namespace

bool FieldCodec<Vector2>::Read(const Json& j, Vector2& v, LoadContext& ctx) {
  float f[2] = {0, 0};
  if (!ReadFloats(j, f, 2, 2, ctx, "[x, y]")) return false;
  v = {f[0], f[1]};
  return true;
}

// The third number is optional: [1, 2] reads as (1, 2, 0).
bool FieldCodec<Vector3>::Read(const Json& j, Vector3& v, LoadContext& ctx) {
  float f[3] = {0, 0, 0};
  if (!ReadFloats(j, f, 2, 3, ctx, "[x, y, z]")) return false;
  v = {f[0], f[1], f[2]};
  return true;
}

bool FieldCodec<Color>::Read(const Json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    if (Color::FromHex(j.get_ref<const std::string&>().c_str(), v)) return true;
    ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return false;
  }
  // Preset to 1 so that a list of three numbers gets full alpha. Unlike the hex form, list values
  // are not limited to 0..1.
  float f[4] = {1, 1, 1, 1};
  if (!ReadFloats(j, f, 3, 4, ctx, "[r, g, b, a]")) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

// "#FF8000" gives 255, 128, 0 and the preset alpha 255, stored as about (1, 0.502, 0, 1). `out` is
// unchanged on failure.
bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    char buf[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    // strtol stops at the first character it cannot use, so for "FG" end points at the G and not
    // at the terminator.
    if (!end || *end) return false;
    vals[i] = static_cast<unsigned>(v);
  }
  out = {vals[0] / 255.f, vals[1] / 255.f, vals[2] / 255.f, vals[3] / 255.f};
  return true;
}

// ---- enumerations ----------------------------------------------------------------------

const char* EnumInfo::NameOf(int v) const {
  // If several names share a value, the one declared first is returned. The pointer belongs to
  // this EnumInfo.
  for (auto& [n, val] : values)
    if (val == v) return n.c_str();
  return "";
}

bool EnumInfo::ValueOf(std::string_view name, int& out) const {
  for (auto& [n, val] : values)
    if (n == name) {
      out = val;
      return true;
    }
  return false;
}

// Numbers the names as C++ does: "A, B = 5, C" gives A 0, B 5 and C 6. Explicit values have to be
// number literals; base 0 also takes forms such as 0x10.
EnumInfo EnumInfo::Parse(const char* decl) {
  EnumInfo info;
  std::string s(decl);
  int next = 0;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // One past the size ends the loop; pos equal to the size still gets a round, as after a
    // trailing comma, and that empty item is skipped below without using up a number.
    pos = comma == std::string::npos ? s.size() + 1 : comma + 1;
    auto trim = [](std::string t) {
      size_t a = t.find_first_not_of(" \t\n\r");
      size_t b = t.find_last_not_of(" \t\n\r");
      return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    size_t eq = item.find('=');
    std::string name = trim(item.substr(0, eq));
    if (name.empty()) continue;
    if (eq != std::string::npos) next = static_cast<int>(std::strtol(trim(item.substr(eq + 1)).c_str(), nullptr, 0));
    info.values.emplace_back(name, next);
    ++next;
  }
  return info;
}

// ---- references ------------------------------------------------------------------------

Component* PickComponent(GameObject* g, const std::string& typeName) {
  // An empty type name stands for the transform, which is what a reference without "component"
  // asks for.
  if (!g) return nullptr;
  if (typeName.empty()) return g->transform;
  if (typeName == "Transform") return g->transform;
  return g->GetComponentByTypeName(typeName);
}

// Null and prefab references are settled before returning, while a path is queued, so true then
// only says that it is well formed. `assign` may therefore run long after this call, and whatever
// it captures must live until then.
bool ReadObjectRef(const Json& j, LoadContext& ctx, std::function<bool(GameObject*, LoadContext&)> assign,
                   std::function<void()> clear) {
  if (j.is_null()) {
    clear();
    return true;
  }
  if (!j.is_object()) {
    ctx.Error("expected {\"ref\": path}, {\"prefab\": name} or null");
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "ref" && it.key() != "prefab" && it.key() != "component") {
      LoadContext::Scope s(ctx, it.key());
      ctx.Error("unknown member of a reference");
      return false;
    }
  std::string comp;
  if (auto* c = jv::Member(j, "component")) jv::GetString(*c, comp);
  // Checked before "ref", so the prefab wins if both are given.
  if (auto* p = jv::Member(j, "prefab")) {
    std::string name;
    if (!jv::GetString(*p, name)) {
      ctx.Error("expected a prefab name");
      return false;
    }
    GameObject* root = LoadPrefab(name);
    if (!root) {
      ctx.Error("prefab \"" + name + "\" does not load");
      return false;
    }
    if (!assign(root, ctx)) {
      ctx.Error("prefab \"" + name + "\" has no " + (comp.empty() ? std::string("matching component") : comp));
      return false;
    }
    return true;
  }
  auto* r = jv::Member(j, "ref");
  std::string path;
  if (!r || !jv::GetString(*r, path) || path.empty()) {
    ctx.Error("expected a reference path");
    return false;
  }
  // Where() is stored as text now because the path scopes will have closed by the time the queue
  // is worked through.
  ctx.pending.push_back({path, comp, ctx.Where(), ctx.current, std::move(assign)});
  return true;
}

// ---- actions ---------------------------------------------------------------------------

void ActionEvent::Invoke() const {
  auto b = bindings;  // a handler may reconfigure the button
  // The weak target is read just before its call, so a component destroyed by an earlier binding
  // is skipped. A binding whose reference was never resolved is skipped too.
  for (auto& x : b)
    if (Component* c = x.target.get(); c && x.info) x.info->call(*c, x.arg);
  // Copied only after the bindings have run, so listeners they add are called in this same Invoke;
  // those added by a listener wait for the next one.
  auto l = listeners_;
  for (auto& f : l) f();
}

// A faulty entry keeps its place in the list and reading goes on with the next. An entry can be
// invoked only once its callback has set target and info.
bool FieldCodec<ActionEvent>::Read(const Json& j, ActionEvent& v, LoadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected a list of {\"target\", \"method\", \"arg\"}");
    return false;
  }
  v.bindings.clear();
  // Sized once up front because the callbacks keep pointers to the elements. Until the queued
  // references are resolved, the vector must not be resized or replaced.
  v.bindings.resize(j.size());
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Scope s(ctx, std::to_string(i));
    const Json& e = j[i];
    ActionBinding* b = &v.bindings[i];
    const Json* target = jv::Member(e, "target");
    const Json* method = jv::Member(e, "method");
    if (!target || !method || !method->is_string()) {
      ctx.Error("a binding needs \"target\" and \"method\"");
      ok = false;
      continue;
    }
    Json argNumber;  // kept to check against the method's parameter once it is known
    if (const Json* a = jv::Member(e, "arg")) {
      // Order matters: the integer test is also true for unsigned values, so those above the long
      // long maximum are first diverted to double.
      if (a->is_boolean()) b->arg = a->get<bool>();
      else if (a->is_number_unsigned() && a->get<unsigned long long>() > static_cast<unsigned long long>(
                                                                         std::numeric_limits<long long>::max()))
        b->arg = a->get<double>();
      else if (a->is_number_integer()) b->arg = a->get<long long>();
      else if (a->is_number()) b->arg = a->get<double>();
      else if (a->is_string()) b->arg = a->get<std::string>();
      if (a->is_number()) argNumber = *a;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "arg") {
        LoadContext::Scope s2(ctx, it.key());
        ctx.Error("unknown member of a binding");
        ok = false;
      }
    // Has to be set before ReadObjectRef, since a prefab target runs the callback at once and that
    // looks the method up by name.
    b->method = method->get<std::string>();
    std::string comp;
    if (auto* c = jv::Member(*target, "component")) jv::GetString(*c, comp);
    LoadContext::Scope s3(ctx, "target");
    ok = ReadObjectRef(
             *target, ctx,
             [b, comp, argNumber](GameObject* g, LoadContext& c) -> bool {
               Component* t = PickComponent(g, comp);
               if (!t) return false;
               // The method is looked up on the type of the component actually found, so it can be
               // checked only when the reference resolves.
               const MethodInfo* mi = t->type() && t->type()->reflected ? t->type()->reflected->FindMethod(b->method) : nullptr;
               if (!mi) {
                 c.errors.push_back("method " + b->method + " is not callable on " + (t->type() ? t->type()->name : "?"));
                 return false;
               }
               std::string why;
               long long i;
               double d;
               // Checks the original JSON number and not b->arg, which may already be rounded to a
               // double. The converted i and d are dropped; only whether the conversion succeeds
               // counts.
               if (!argNumber.is_null() &&
                   ((mi->argKind == 1 && !ToSigned(argNumber, mi->argMin, mi->argMax, i, why)) ||
                    (mi->argKind == 2 && !ToFinite(argNumber, mi->argMaxMagnitude, d, why)))) {
                 c.errors.push_back("arg: " + why);
                 return false;
               }
               // Target and info are set together, after all checks, so a refused binding is never
               // half bound.
               b->target = t;
               b->info = mi;
               return true;
             },
             [b] { b->target.reset(); }) &&
         ok;
  }
  return ok;
}

// Only the targets change; info belongs to the component's type and not to a single object, so it
// stays.
void FieldCodec<ActionEvent>::Remap(ActionEvent& v, const RemapMap& m) {
  for (auto& b : v.bindings) FieldCodec<Ref<Component>>::Remap(b.target, m);
}

}  // namespace zorbly
