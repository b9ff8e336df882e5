/*
 * Binds a clip's curves to scene objects, samples them into those objects, sends out clip events
 * and steps animated components once a frame. Bind turns each curve into a target at the same
 * index; Apply then evaluates the curves at a time and passes the results to Write. Event firing
 * works on unwrapped time, so it first finds which laps a step covers and then calls reflected
 * methods on the object. The registry at the end is a shared list that components join and leave,
 * walked by an engine hook that is added on demand.
 */
#include "platform/anim/AnimBinding.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/render/ColorTarget.h"
#include "platform/scene/Engine.h"

namespace zorbly {

// ---- binding ---------------------------------------------------------------------------

void ClipBinding::Bind(const AnimationClipPtr& clip, GameObject* root) {
  // Targets stay parallel to the clip's curves, index for index. A curve that can't be resolved
  // keeps its slot with ok false, so Read gives 0 for it and Write does nothing.
  clip_ = clip;
  root_ = root;
  targets_.clear();
  if (!clip || !root) return;
  targets_.resize(clip->curves.size());
  for (size_t i = 0; i < clip->curves.size(); ++i) {
    const auto& c = clip->curves[i];
    Target& t = targets_[i];
    Transform* tr = c.path.empty() ? root->transform : root->transform->Find(c.path);
    if (!tr) {
      Log::Error("animation \"" + clip->name + "\" on " + root->transform->Path() + ": no object \"" + c.path + "\"");
      continue;
    }
    t.object = tr->gameObject;
    switch (c.property) {
      case AnimProperty::ColorR:
      case AnimProperty::ColorG:
      case AnimProperty::ColorB:
      case AnimProperty::ColorA:
        // The first component that implements ColorTarget wins. Its Ref is stored beside the raw
        // interface pointer, because only the Ref can tell later that the component is gone.
        for (auto& comp : tr->gameObject->components())
          if (auto* ct = dynamic_cast<ColorTarget*>(comp.get())) {
            t.color = ct;
            t.colorOwner = comp.get();
            break;
          }
        if (!t.color) {
          Log::Error("animation \"" + clip->name + "\": " + tr->Path() + " has nothing with a colour to animate");
          continue;
        }
        break;
      case AnimProperty::AnchoredPositionX:
      case AnimProperty::AnchoredPositionY:
        // Needs a RectTransform, which the engine does not offer to animation yet.
        Log::Error("animation \"" + clip->name + "\": anchoredPosition is not animated yet (" + tr->Path() + ")");
        continue;
      default:
        break;
    }
    // The failures above continue the outer loop from inside the switch, so only a fully resolved
    // curve gets here.
    t.ok = true;
  }
}

float ClipBinding::Read(size_t i) const {
  if (i >= targets_.size() || !clip_) return 0;
  const Target& t = targets_[i];
  GameObject* g = t.object.get();
  if (!t.ok || !g) return 0;
  Transform* tr = g->transform;
  switch (clip_->curves[i].property) {
    case AnimProperty::PositionX: return tr->localPosition().x;
    case AnimProperty::PositionY: return tr->localPosition().y;
    case AnimProperty::PositionZ: return tr->localPosition().z;
    case AnimProperty::ScaleX: return tr->localScale().x;
    case AnimProperty::ScaleY: return tr->localScale().y;
    case AnimProperty::ScaleZ: return tr->localScale().z;
    case AnimProperty::Rotation: return tr->localRotation();
    case AnimProperty::Active: return g->activeSelf() ? 1.f : 0.f;
    case AnimProperty::ColorR:
    case AnimProperty::ColorG:
    case AnimProperty::ColorB:
    case AnimProperty::ColorA: {
      if (!t.colorOwner) return 0;
      Color c = t.color->GetColor();
      auto p = clip_->curves[i].property;
      return p == AnimProperty::ColorR ? c.r : p == AnimProperty::ColorG ? c.g : p == AnimProperty::ColorB ? c.b : c.a;
    }
    default: return 0;
  }
}

void ClipBinding::Write(size_t i, float v) {
  if (i >= targets_.size() || !clip_) return;
  Target& t = targets_[i];
  GameObject* g = t.object.get();
  if (!t.ok || !g) return;
  Transform* tr = g->transform;
  // Each curve drives a single axis, so the current vectors are read first and the other two axes
  // are written back unchanged.
  Vector3 p = tr->localPosition(), s = tr->localScale();
  switch (clip_->curves[i].property) {
    case AnimProperty::PositionX: tr->SetLocalPosition({v, p.y, p.z}); break;
    case AnimProperty::PositionY: tr->SetLocalPosition({p.x, v, p.z}); break;
    case AnimProperty::PositionZ: tr->SetLocalPosition({p.x, p.y, v}); break;
    case AnimProperty::ScaleX: tr->SetLocalScale({v, s.y, s.z}); break;
    case AnimProperty::ScaleY: tr->SetLocalScale({s.x, v, s.z}); break;
    case AnimProperty::ScaleZ: tr->SetLocalScale({s.x, s.y, v}); break;
    case AnimProperty::Rotation: tr->SetLocalRotation(v); break;
    case AnimProperty::Active: g->SetActive(v >= 0.5f); break;
    case AnimProperty::ColorR:
    case AnimProperty::ColorG:
    case AnimProperty::ColorB:
    case AnimProperty::ColorA: {
      if (!t.colorOwner) return;
      // Channels are separate curves on one colour: reading it back each time lets a green write
      // keep the red written just before.
      Color c = t.color->GetColor();
      switch (clip_->curves[i].property) {
        case AnimProperty::ColorR: c.r = v; break;
        case AnimProperty::ColorG: c.g = v; break;
        case AnimProperty::ColorB: c.b = v; break;
        default: c.a = v; break;
      }
      t.color->SetColor(c);
      break;
    }
    default: break;
  }
}

void ClipBinding::Apply(float t, float weight, const std::vector<float>* from) {
  if (!clip_ || weight <= 0) return;
  AnimationClipPtr keep = clip_;  // a write may deactivate the owner; keep the clip alive
  // Both sizes are tested on every pass, so a Reset reached through a write ends the loop.
  for (size_t i = 0; i < targets_.size() && i < keep->curves.size(); ++i) {
    if (!targets_[i].ok) continue;
    const auto& c = keep->curves[i];
    float v = c.curve.Evaluate(t);
    // Below half weight the captured flag is put back; without captured values the flag is left
    // alone.
    if (c.property == AnimProperty::Active) {
      // Flags do not blend: the stronger side wins.
      if (weight >= 0.5f) Write(i, v);
      else if (from && i < from->size()) Write(i, (*from)[i]);
      continue;
    }
    if (weight < 1) {
      // A base of 2, a sampled value of 10 and a weight of 0.25 give 4. Without captured values
      // the base is the live one, so the next call at the same weight moves on from 4 to 5.5.
      float base = from && i < from->size() ? (*from)[i] : Read(i);
      v = base + (v - base) * weight;
    }
    Write(i, v);
  }
}

std::vector<float> ClipBinding::Snapshot() const {
  std::vector<float> out(targets_.size());
  for (size_t i = 0; i < targets_.size(); ++i) out[i] = Read(i);
  return out;
}

// ---- events ----------------------------------------------------------------------------

void FireAnimationEvent(GameObject* obj, const AnimationEventKey& e, const std::string& clipName) {
  if (!obj) return;
  bool handled = false;
  // A called method may add or destroy components, so the loop runs over its own list of Refs and
  // tests each one before use.
  std::vector<Ref<Component>> comps;
  for (auto& c : obj->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->type() || !c->type()->reflected) continue;
    if (const MethodInfo* m = c->type()->reflected->FindMethod(e.function)) {
      handled = true;
      m->call(*c, e.arg);
    }
  }
  // The object's name is read only when no method ran, so a handler that destroyed the object
  // can't matter here.
  if (!handled)
    Log::Error("animation event \"" + e.function + "\" of clip \"" + clipName + "\" has no receiver on " + obj->name);
}

void FireAnimationEvents(const AnimationClip& clip, WrapMode mode, double from, double to, bool includeStart,
                         GameObject* obj) {
  // Backward steps have no interval to search and fire nothing.
  if (clip.events.empty() || to < from || !obj) return;
  struct Due {
    double at;
    const AnimationEventKey* e;
  };
  std::vector<Due> due;
  auto consider = [&](double u, const AnimationEventKey& e) {
    // The start is left out because the previous step, which ended at that time, already took
    // events lying exactly there.
    if ((u > from || (includeStart && u == from)) && u <= to) due.push_back({u, &e});
  };
  double len = clip.length;
  if (mode == WrapMode::Loop && len > 0) {
    // Laps are counted from the unwrapped times. With length 2, an event at 0.5 and a step from
    // 1.8 to 2.6, laps 0 and 1 are tried and only 2.5 is due. The cap on laps bounds the work when
    // a step is huge beside the clip's length.
    long long k0 = static_cast<long long>(std::floor(from / len));
    long long k1 = std::min(static_cast<long long>(std::floor(to / len)), k0 + 1000);
    for (long long k = k0; k <= k1; ++k)
      for (auto& e : clip.events)
        consider(k * len + e.time, e);
  } else if (mode == WrapMode::PingPong && len > 0) {
    // One period runs there and back, so an event between the ends is met twice: with length 2, an
    // event at 0.5 is due at 0.5, 3.5, 4.5 and so on. Events at 0 or at the full length are
    // turning points and count once per period.
    double period = 2 * len;
    long long k0 = static_cast<long long>(std::floor(from / period));
    long long k1 = std::min(static_cast<long long>(std::floor(to / period)), k0 + 1000);
    for (long long k = k0; k <= k1; ++k)
      for (auto& e : clip.events) {
        consider(k * period + e.time, e);
        if (e.time > 0 && e.time < len) consider(k * period + period - e.time, e);
      }
  } else {
    // An event placed after the end is pulled back to the end, so a clip that stops there still
    // fires it.
    for (auto& e : clip.events) consider(std::min<double>(e.time, len), e);
  }
  // Candidates were gathered event by event, not in time order. The stable sort keeps events of
  // equal time in clip order.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  Ref<GameObject> alive(obj);
  for (auto& d : due) {
    // A handler may destroy the object; the remaining events are then dropped.
    if (!alive) return;
    FireAnimationEvent(alive.get(), *d.e, clip.name);
  }
}

// ---- the per-frame registry ------------------------------------------------------------

namespace {
// The component pointer may be used only after the handle has been locked and found to still point
// at an object.
struct Entry {
  AnimatedComponent* comp;
  std::weak_ptr<ObjectHandle> alive;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> r;
  return r;
}
// Engine::Reset drops every hook; the token dies with ours, which tells us to add it again.
std::weak_ptr<int> gHookToken;

void RunAnimationPhase() {
  // Joining and leaving edit the live list, which would break a loop over it. A component that
  // joins during the phase gets its first step in the next frame.
  auto snapshot = Registry();  // a step may enable or disable others
  for (auto& e : snapshot) {
    auto h = e.alive.lock();
    if (!h || !h->ptr) continue;
    if (!e.comp->inAnimationPhase()) continue;  // left during this phase
    // A standard exception from one component is logged, and the others still get their step.
    try {
      e.comp->AnimationStep();
    } catch (const std::exception& ex) {
      Log::Error(std::string("animation step failed: ") + ex.what());
    }
  }
}

// The lambda holds the only lasting reference to the token, so an expired token means the hook is
// gone.
void EnsureHook() {
  if (!gHookToken.expired()) return;
  auto token = std::make_shared<int>(0);
  gHookToken = token;
  Engine::Instance().AddHook(EnginePhase::Animation, [token] { RunAnimationPhase(); });
}
}  // namespace

AnimatedComponent::~AnimatedComponent() { LeaveAnimationPhase(); }

void AnimatedComponent::JoinAnimationPhase() {
  // Comes before the joined test, so a component already in the list also brings back a dropped
  // hook.
  EnsureHook();
  if (joined_) return;
  joined_ = true;
  // Stepping follows this order; a component that leaves and joins again goes to the back.
  Registry().push_back({this, handle()});
}

void AnimatedComponent::LeaveAnimationPhase() {
  if (!joined_) return;
  joined_ = false;
  auto& r = Registry();
  r.erase(std::remove_if(r.begin(), r.end(), [this](const Entry& e) { return e.comp == this; }), r.end());
}

}  // namespace zorbly
