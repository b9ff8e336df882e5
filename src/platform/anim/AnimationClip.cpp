/*
 * Parses animation clips from JSON, evaluates their curves and keeps loaded clips in a shared
 * cache. Load turns a name into a cache key, reads the text and passes it through the JSON parser
 * to ParseAnimationClip, which checks each part and returns null with a message at the first
 * error. Parsing sorts keys by time and fills in their tangents, and Evaluate depends on both.
 * WrapTime folds a running time into the clip before curves are sampled.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/io/AssetCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"

namespace zorbly {

namespace {
struct PropName {
  const char* name;
  AnimProperty prop;
};
// Serves both directions, name to property and back. The names are the exact, case-sensitive
// spellings a clip's "property" accepts.
constexpr PropName kProps[] = {
    {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
    {"position.z", AnimProperty::PositionZ}, {"scale.x", AnimProperty::ScaleX},
    {"scale.y", AnimProperty::ScaleY},       {"scale.z", AnimProperty::ScaleZ},
    {"rotation", AnimProperty::Rotation},    {"color.r", AnimProperty::ColorR},
    {"color.g", AnimProperty::ColorG},       {"color.b", AnimProperty::ColorB},
    {"color.a", AnimProperty::ColorA},       {"active", AnimProperty::Active},
    {"anchoredPosition.x", AnimProperty::AnchoredPositionX},
    {"anchoredPosition.y", AnimProperty::AnchoredPositionY},
};
}  // namespace

// Leaves out untouched when the name is unknown.
bool ParseAnimProperty(std::string_view name, AnimProperty& out) {
  for (auto& p : kProps)
    if (name == p.name) {
      out = p.prop;
      return true;
    }
  return false;
}

const char* AnimPropertyName(AnimProperty p) {
  for (auto& e : kProps)
    if (e.prop == p) return e.name;
  return "?";
}

// ---- curves ----------------------------------------------------------------------------

float ClipCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  // Outside the keyed range the nearest end value holds; nothing is extrapolated.
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The returns above ensure that it exists and has a key before
  // it. With keys at 0, 1 and 2, t = 1 picks the pair 1 and 2, so a constant curve already has the
  // new value at the key's own time.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const ClipKey& k) { return v < k.time; });
  const ClipKey& k1 = *it;
  const ClipKey& k0 = *(it - 1);
  if (interpolation == Interpolation::Constant) return k0.value;
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights. Tangents are slopes per second, hence the factor dt below. From 0 at
  // time 0 to 10 at time 2, flat tangents give 1.5625 at t = 0.5, while tangents of 5 give 2.5,
  // the straight line. That is why linear curves need no branch of their own.
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// Each segment's slope goes to the key on its left as out and to the key on its right as in, so a
// middle key can have a corner. Keys must already be sorted; two keys at one time get slope 0
// between them.
void ClipCurve::SetLinearTangents() {
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    float dt = keys[i + 1].time - keys[i].time;
    float slope = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0;
    keys[i].outTangent = slope;
    keys[i + 1].inTangent = slope;
  }
}

void ClipCurve::SetSmoothTangents() {
  size_t n = keys.size();
  for (size_t i = 0; i < n; ++i) {
    float m = 0;
    // An inner key takes the slope between its two neighbours, and the end keys stay flat. For the
    // keys (0, 0), (1, 4) and (3, 6) the middle slope is 6 / 3 = 2.
    if (i > 0 && i + 1 < n) {
      float dt = keys[i + 1].time - keys[i - 1].time;
      m = dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : 0;
    }
    keys[i].inTangent = keys[i].outTangent = m;
  }
}

float AnimationClip::WrapTime(double t, WrapMode mode) const {
  if (length <= 0) return 0;
  double len = length;
  switch (mode) {
    case WrapMode::Loop: {
      // fmod keeps the sign of t, so negative times are shifted up: -0.5 in a 2 second clip
      // becomes 1.5. A time of exactly 2 becomes 0, the start of the next lap.
      double r = std::fmod(t, len);
      return static_cast<float>(r < 0 ? r + len : r);
    }
    case WrapMode::PingPong: {
      // Folds over a there-and-back period: in a 2 second clip, time 3 is on the way back and
      // samples 1.
      double r = std::fmod(t, 2 * len);
      if (r < 0) r += 2 * len;
      return static_cast<float>(r <= len ? r : 2 * len - r);
    }
    default:
      // The remaining modes hold the first pose before the start and the last pose after the end.
      return static_cast<float>(std::clamp(t, 0.0, len));
  }
}

// ---- parsing ---------------------------------------------------------------------------

namespace {

// On failure the curve may already hold some keys, so the caller must discard it.
bool ParseKeys(const Json& keys, ClipCurve& c, std::string& err) {
  if (!keys.is_array() || keys.empty()) {
    err = "\"keys\" must be a non-empty list";
    return false;
  }
  bool anyObject = false, explicitTangents = false;
  for (auto& k : keys) {
    ClipKey kf;
    if (k.is_array() && k.size() >= 2 && k[0].is_number() && k[1].is_number()) {
      kf.time = k[0].get<float>();
      kf.value = k[1].get<float>();
    } else if (k.is_object() && Member(k, "t") && Member(k, "v") && Member(k, "t")->is_number() &&
               Member(k, "v")->is_number()) {
      // A single key in object form makes the whole curve smooth, even if the others are lists.
      anyObject = true;
      kf.time = AsFloat(*Member(k, "t"));
      kf.value = AsFloat(*Member(k, "v"));
      const Json* in = Member(k, "in");
      const Json* out = Member(k, "out");
      // A tangent given on any key turns off the computed ones for the whole curve; keys without
      // one are then flat.
      if (in || out) explicitTangents = true;
      kf.inTangent = in ? AsFloat(*in) : 0;
      // A missing side copies the given one: "out" of 3 alone makes both tangents 3.
      kf.outTangent = out ? AsFloat(*out) : kf.inTangent;
      if (!in && out) kf.inTangent = kf.outTangent;
    } else {
      err = "a key must be [t, v] or {\"t\": .., \"v\": ..}";
      return false;
    }
    // A NaN time would also break the ordering that the sort below relies on.
    if (!std::isfinite(kf.time) || !std::isfinite(kf.value)) {
      err = "a key is not a finite number";
      return false;
    }
    c.keys.push_back(kf);
  }
  // Stable, so two keys at the same time keep their written order and form a jump from the first
  // value to the second.
  std::stable_sort(c.keys.begin(), c.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
  if (anyObject) {
    c.interpolation = ClipCurve::Interpolation::Smooth;
    if (!explicitTangents) c.SetSmoothTangents();
  } else {
    c.SetLinearTangents();
  }
  return true;
}

}  // namespace

AnimationClipPtr ParseAnimationClip(const Json& j, const std::string& label, std::string* error) {
  // The error pointer is optional; a null result is the failure signal either way.
  auto fail = [&](const std::string& m) -> AnimationClipPtr {
    if (error) *error = m;
    return nullptr;
  };
  if (!j.is_object()) return fail("a clip must be a JSON object");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = label;
  // The label is only a fallback for a clip that carries no name of its own.
  if (const Json* n = Member(j, "name"); n && n->is_string()) clip->name = n->get<std::string>();
  if (const Json* w = Member(j, "wrapMode")) {
    std::string s = AsString(*w);
    // Default is refused because on a component it means the clip's own mode, so a clip has to
    // name a real one.
    if (!TryParseEnum(s, clip->wrapMode) || clip->wrapMode == WrapMode::Default)
      return fail("unknown wrapMode \"" + s + "\"");
  }
  float maxKey = 0;
  if (const Json* cs = Member(j, "curves")) {
    if (!cs->is_array()) return fail("\"curves\" must be a list");
    for (size_t i = 0; i < cs->size(); ++i) {
      const Json& cj = (*cs)[i];
      std::string where = "curve " + std::to_string(i) + ": ";
      ClipCurveBinding b;
      // Without a path the curve stays on the root object itself.
      if (const Json* p = Member(cj, "path")) b.path = AsString(*p);
      const Json* prop = Member(cj, "property");
      std::string pname = prop ? AsString(*prop) : "";
      if (!ParseAnimProperty(pname, b.property)) return fail(where + "unknown property \"" + pname + "\"");
      const Json* keys = Member(cj, "keys");
      std::string err;
      if (!keys || !ParseKeys(*keys, b.curve, err)) return fail(where + (keys ? err : "no \"keys\""));
      if (const Json* in = Member(cj, "interpolation")) {
        std::string s = AsString(*in);
        if (s == "linear") {
          b.curve.interpolation = ClipCurve::Interpolation::Linear;
          // Replaces the tangents ParseKeys set, including any written in the keys.
          b.curve.SetLinearTangents();
        } else if (s == "smooth") {
          b.curve.interpolation = ClipCurve::Interpolation::Smooth;
        } else if (s == "constant") {
          b.curve.interpolation = ClipCurve::Interpolation::Constant;
        } else {
          return fail(where + "unknown interpolation \"" + s + "\"");
        }
      }
      // Overrides whatever "interpolation" asked for: a flag has no values between on and off.
      if (b.property == AnimProperty::Active) b.curve.interpolation = ClipCurve::Interpolation::Constant;
      // Keys are sorted and not empty here, so the last one is the latest.
      maxKey = std::max(maxKey, b.curve.keys.back().time);
      clip->curves.push_back(std::move(b));
    }
  }
  // An explicit length may differ from the last key: with length 2 and a last key at 1, the final
  // value holds for the second half. Without it the clip ends at its latest key, or has length 0
  // if there are no curves.
  if (const Json* l = Member(j, "length")) {
    if (!l->is_number() || AsFloat(*l) < 0) return fail("\"length\" must be a number of seconds, 0 or more");
    clip->length = AsFloat(*l);
  } else {
    clip->length = maxKey;
  }
  if (const Json* es = Member(j, "events")) {
    if (!es->is_array()) return fail("\"events\" must be a list");
    for (auto& e : *es) {
      AnimationEventKey ev;
      const Json* t = Member(e, "t");
      const Json* f = Member(e, "function");
      if (!t || !t->is_number() || !f || !f->is_string()) return fail("an event needs \"t\" and \"function\"");
      ev.time = AsFloat(*t);
      ev.function = f->get<std::string>();
      // The first of "int", "float", "string" and "arg" that is present decides the argument; the
      // rest are ignored.
      if (const Json* a = Member(e, "int")) ev.arg = static_cast<long long>(AsInt64(*a));
      else if (const Json* a2 = Member(e, "float")) ev.arg = AsDouble(*a2);
      else if (const Json* a3 = Member(e, "string")) ev.arg = AsString(*a3);
      else if (const Json* a4 = Member(e, "arg")) {
        // The type follows the JSON value: 3 becomes an integer and 3.5 a double. Integers are
        // tested first because they count as numbers too.
        if (a4->is_boolean()) ev.arg = a4->get<bool>();
        else if (a4->is_number_integer()) ev.arg = a4->get<long long>();
        else if (a4->is_number()) ev.arg = a4->get<double>();
        else ev.arg = AsString(*a4);
      }
      clip->events.push_back(std::move(ev));
    }
    // Events at the same time keep their written order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.time < b.time; });
  }
  return clip;
}

AnimationClipPtr ParseAnimationClipText(std::string_view text, const std::string& label, std::string* error) {
  std::string perr;
  auto j = ParseJson(text, &perr);
  if (!j) {
    if (error) *error = "not JSON: " + perr;
    return nullptr;
  }
  return ParseAnimationClip(*j, label, error);
}

// ---- library ---------------------------------------------------------------------------

namespace {
AssetCache<AnimationClipPtr>& ClipCache() {
  static AssetCache<AnimationClipPtr> cache;
  return cache;
}
// Gives all spellings one key: "PopIn", "PopIn.json" and "anim/PopIn" all become "anim/PopIn".
// Load and Add both go through it, so an added clip is found under any of them.
std::string ClipAssetName(std::string_view name) {
  std::string n(name);
  if (n.rfind("anim/", 0) != 0) n = "anim/" + n;
  if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) n.resize(n.size() - 5);
  return n;
}
}  // namespace

namespace AnimationClips {

AnimationClipPtr Load(std::string_view name) {
  std::string key = ClipAssetName(name);
  return ClipCache().GetOrLoad(key, [&]() -> AnimationClipPtr {
    auto text = Resources::LoadText(key);
    if (!text) {
      Log::Error("animation clip \"" + key + "\" not found");
      return nullptr;
    }
    std::string err;
    // Cuts off "anim/", so the default clip name is the plain one that Animation looks up.
    AnimationClipPtr clip = ParseAnimationClipText(*text, key.substr(5), &err);
    if (!clip) Log::Error("animation clip \"" + key + "\": " + err);
    return clip;
  });
}

void Add(const std::string& name, AnimationClipPtr clip) { ClipCache().Put(ClipAssetName(name), std::move(clip)); }

// Clips still held elsewhere live on through their shared pointers.
void Clear() { ClipCache().Clear(); }

}  // namespace AnimationClips

bool FieldCodec<AnimationClipPtr>::Read(const Json& j, AnimationClipPtr& v, LoadContext& ctx) {
  // An object with "curves" or "length" is taken as a clip written in place.
  static const AssetFieldReader<AnimationClipPtr> reader{
      "clip", "animation clip", "animation clip", "{\"clip\": \"anim/NAME\"}, an inline clip or null",
      [](const Json& x) { return Member(x, "curves") || Member(x, "length"); },
      [](const Json& x, std::string* err) {
        // A clip written in place without a name is labelled "inline", which also becomes its
        // default state name.
        return ParseAnimationClip(x, AsString(Member(x, "name") ? *Member(x, "name") : Json(), "inline"), err);
      },
      [](std::string_view n) { return AnimationClips::Load(n); }};
  return reader.Read(j, v, ctx);
}

}  // namespace zorbly
