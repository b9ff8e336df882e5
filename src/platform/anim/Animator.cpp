/*
 * Reads controllers from JSON, each a set of named states with a clip, a speed, a loop flag and at
 * most one follow-on state, and plays one state at a time on an object. Each step moves time on,
 * fires events and writes the pose; a state that does not loop then enters its follow-on or holds
 * its end. The controller field can be assigned directly, so Play, the queries and the step first
 * call SyncController, which carries the current state over by name.
 */
#include "platform/anim/Animator.h"

#include "platform/io/AssetCache.h"

#include <map>
#include <mutex>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
constexpr double kEndEpsilon = 1e-6;

const bool registered = RegisterComponent<Animator>("Animator", [](FieldList<Animator>& f) {
  f.Add("runtimeAnimatorController", &Animator::runtimeAnimatorController);
  f.Add("controller", &Animator::runtimeAnimatorController);
  f.Add("speed", &Animator::speed);
  f.Add("useUnscaledTime", &Animator::useUnscaledTime);
});

AssetCache<AnimatorControllerPtr>& Cache() {
  static AssetCache<AnimatorControllerPtr> cache;
  return cache;
}
// "Menu", "Menu.json" and "anim/controllers/Menu" all become "anim/controllers/Menu", so they
// share one cache entry.
std::string ControllerAssetName(std::string_view name) {
  std::string n(name);
  if (n.rfind("anim/controllers/", 0) != 0) n = "anim/controllers/" + n;
  if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) n.resize(n.size() - 5);
  return n;
}
}  // namespace

// ---- controller ------------------------------------------------------------------------

const AnimatorControllerState* AnimatorController::FindState(std::string_view n) const {
  // The result points into the states vector, so it must not outlive the controller.
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimatorControllerState* AnimatorController::Default() const {
  // The parser refuses an unknown default, but a controller built in code may name one; its first
  // state then stands in.
  if (auto* s = FindState(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

AnimatorControllerPtr ParseAnimatorController(const Json& j, const std::string& label, std::string* error) {
  auto fail = [&](const std::string& m) -> AnimatorControllerPtr {
    if (error) *error = m;
    return nullptr;
  };
  if (!j.is_object()) return fail("a controller must be a JSON object");
  auto c = std::make_shared<AnimatorController>();
  c->name = label;
  if (const Json* n = Member(j, "name"); n && n->is_string()) c->name = n->get<std::string>();
  const Json* states = Member(j, "states");
  if (!states || !states->is_array() || states->empty()) return fail("\"states\" must be a non-empty list");
  for (size_t i = 0; i < states->size(); ++i) {
    const Json& sj = (*states)[i];
    std::string where = "state " + std::to_string(i) + ": ";
    AnimatorControllerState s;
    const Json* n = Member(sj, "name");
    if (!n || !n->is_string() || n->get<std::string>().empty()) return fail(where + "needs a \"name\"");
    s.name = n->get<std::string>();
    // Play, follow-ons and the default all refer to states by name, so a name must be unique.
    if (c->FindState(s.name)) return fail(where + "\"" + s.name + "\" is there twice");
    // A state may have no clip, or null: it animates nothing, and as the step returns early for
    // it, it stays until something else enters another state.
    if (const Json* cl = Member(sj, "clip")) {
      if (cl->is_string()) {
        s.clip = AnimationClips::Load(cl->get<std::string>());
        if (!s.clip) return fail(where + "clip \"" + cl->get<std::string>() + "\" does not load");
      } else if (cl->is_object()) {
        std::string err;
        s.clip = ParseAnimationClip(*cl, s.name, &err);
        if (!s.clip) return fail(where + err);
      } else if (!cl->is_null()) {
        return fail(where + "\"clip\" must be a clip name or an inline clip");
      }
    }
    if (const Json* l = Member(sj, "loop")) s.loop = AsBool(*l, true);
    if (const Json* sp = Member(sj, "speed")) s.speed = AsFloat(*sp, 1);
    if (const Json* nx = Member(sj, "next")) s.next = AsString(*nx);
    c->states.push_back(std::move(s));
  }
  if (const Json* tr = Member(j, "transitions")) {
    if (!tr->is_array()) return fail("\"transitions\" must be a list");
    for (auto& t : *tr) {
      std::string from = AsString(Member(t, "from") ? *Member(t, "from") : Json());
      std::string to = AsString(Member(t, "to") ? *Member(t, "to") : Json());
      bool found = false;
      for (auto& s : c->states)
        if (s.name == from) {
          // There is room for one follow-on, so a transition overrides the state's own "next", and
          // the later of two from the same state wins.
          s.next = to;
          found = true;
        }
      if (!found) return fail("transition from unknown state \"" + from + "\"");
    }
  }
  // Checked once all states are read, so a state may lead to one listed after it.
  for (auto& s : c->states)
    if (!s.next.empty() && !c->FindState(s.next))
      return fail("state \"" + s.name + "\" goes on to unknown state \"" + s.next + "\"");
  if (const Json* d = Member(j, "default")) {
    c->defaultState = AsString(*d);
    if (!c->FindState(c->defaultState)) return fail("unknown default state \"" + c->defaultState + "\"");
  } else {
    c->defaultState = c->states.front().name;
  }
  return c;
}

namespace AnimatorControllers {

AnimatorControllerPtr Load(std::string_view name) {
  std::string key = ControllerAssetName(name);
  return Cache().GetOrLoad(key, [&]() -> AnimatorControllerPtr {
    auto text = Resources::LoadText(key);
    if (!text) {
      Log::Error("animator controller \"" + key + "\" not found");
      return nullptr;
    }
    std::string err;
    AnimatorControllerPtr c;
    // Both parsers report into err, so the single log line below covers bad JSON as well as a bad
    // controller.
    auto j = ParseJson(*text, &err);
    if (j) c = ParseAnimatorController(*j, key.substr(key.rfind('/') + 1), &err);
    if (!c) Log::Error("animator controller \"" + key + "\": " + err);
    return c;
  });
}

void Add(const std::string& name, AnimatorControllerPtr c) { Cache().Put(ControllerAssetName(name), std::move(c)); }

void Clear() { Cache().Clear(); }

}  // namespace AnimatorControllers

bool FieldCodec<AnimatorControllerPtr>::Read(const Json& j, AnimatorControllerPtr& v, LoadContext& ctx) {
  static const AssetFieldReader<AnimatorControllerPtr> reader{
      "controller", "animator controller", "animator controller", "{\"controller\": \"anim/controllers/NAME\"}, an inline controller or null",
      [](const Json& x) { return Member(x, "states") != nullptr; },
      [](const Json& x, std::string* err) { return ParseAnimatorController(x, "inline", err); },
      [](std::string_view n) { return AnimatorControllers::Load(n); }};
  return reader.Read(j, v, ctx);
}

// ---- component -------------------------------------------------------------------------

void Animator::ApplyCurrent() const {
  if (!state_ || !state_->clip || !gameObject) return;
  if (!binding_.BoundTo(state_->clip.get(), gameObject)) binding_.Bind(state_->clip, gameObject);
  // The state's loop flag decides the mode, not the clip's own wrapMode. Weight 1 overwrites:
  // states switch without a blend.
  binding_.Apply(state_->clip->WrapTime(time_, state_->loop ? WrapMode::Loop : WrapMode::Once), 1);
}

// Starts over even if s is already the current state. normalizedTime is a share of the clip, so
// 0.5 of a 2 s clip starts at 1 s; a null s leaves the animator with no state. The pose is written
// at once, while events wait for the next step.
void Animator::Enter(const AnimatorControllerState* s, double normalizedTime) const {
  state_ = s;
  stateName_ = s ? s->name : std::string();
  double len = s && s->clip ? s->clip->length : 0;
  time_ = normalizedTime * len;
  fresh_ = true;
  finished_ = false;
  ApplyCurrent();
}

void Animator::SyncController() const {
  if (runtimeAnimatorController == applied_) return;
  // The old place is read before applied_ changes, because state_ points into the old controller,
  // which that assignment may free. Being 0.5 s into a 2 s clip gives 0.25, which becomes 1 s if
  // the new controller's clip lasts 4 s.
  double len = state_ && state_->clip ? state_->clip->length : 0;
  double normalized = len > 0 ? time_ / len : 0;
  std::string keep = stateName_;
  applied_ = runtimeAnimatorController;
  state_ = nullptr;
  binding_.Reset();
  if (!applied_) {
    stateName_.clear();
    return;
  }
  if (!gameObject || !gameObject->activeInHierarchy() || !enabled()) return;  // entered on enable
  if (const AnimatorControllerState* s = keep.empty() ? nullptr : applied_->FindState(keep))
    Enter(s, normalized);  // same state, same place in it: the swap does not jump
  else
    Enter(applied_->Default(), 0);
}

void Animator::SetController(AnimatorControllerPtr c) {
  runtimeAnimatorController = std::move(c);
  SyncController();
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  SyncController();
  const AnimatorControllerState* s = applied_ ? applied_->FindState(stateName) : nullptr;
  if (!s) {
    Log::Error("Animator on " + (gameObject ? gameObject->name : std::string("?")) + ": no state \"" +
               std::string(stateName) + "\"");
    return;
  }
  Enter(s, normalizedTime);
}

std::string Animator::GetCurrentStateName() const {
  SyncController();
  return stateName_;
}

bool Animator::IsInState(std::string_view stateName) const {
  SyncController();
  // state_ is tested too, because the name stays behind when the controller is swapped while the
  // object is off.
  return state_ && stateName_ == stateName;
}

float Animator::GetNormalizedTime() const {
  SyncController();
  double len = state_ && state_->clip ? state_->clip->length : 0;
  return len > 0 ? static_cast<float>(time_ / len) : 0.f;
}

void Animator::OnEnable() {
  JoinAnimationPhase();
  // Like a fresh start: back to the default state whenever the object comes on.
  applied_ = runtimeAnimatorController;
  // applied_ is set directly, since SyncController would do nothing for an unchanged controller
  // and would keep the old state for a new one. Resetting the binding makes the curve paths
  // resolve again.
  binding_.Reset();
  Enter(applied_ ? applied_->Default() : nullptr, 0);
}

void Animator::OnDisable() { LeaveAnimationPhase(); }

void Animator::AnimationStep() {
  SyncController();
  // A finished state is no longer written, so other code may move the object from its end pose.
  if (!state_ || finished_ || !state_->clip) return;
  const AnimatorControllerState* s = state_;
  AnimationClipPtr keepClip = s->clip;
  AnimatorControllerPtr keepController = applied_;  // an event may swap the controller
  float dt = useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
  double prev = time_;
  // The two speeds multiply: 2 on the component and 0.5 on the state play at normal pace.
  time_ += static_cast<double>(dt) * speed * s->speed;
  bool fresh = fresh_;
  fresh_ = false;
  WrapMode mode = s->loop ? WrapMode::Loop : WrapMode::Once;
  Ref<Component> self(const_cast<Animator*>(this));
  if (time_ >= prev) FireAnimationEvents(*keepClip, mode, prev, time_, fresh, gameObject);
  // Gives up the step if a handler destroyed the component, entered another state or swapped the
  // controller. fresh_ catches a handler that entered the same state again, where the pointer
  // alone would look unchanged.
  if (!self || state_ != s || fresh_ || applied_ != keepController) return;
  double len = keepClip->length;
  if (!s->loop && time_ >= len - kEndEpsilon) {
    // The overshoot is dropped, not passed on: the follow-on state starts at 0.
    time_ = len;
    // The end pose is written before moving on, because the next clip may not drive the same
    // properties.
    ApplyCurrent();
    if (!s->next.empty() && applied_->FindState(s->next))
      Enter(applied_->FindState(s->next), 0);
    else
      finished_ = true;
    return;
  }
  ApplyCurrent();
}

}  // namespace zorbly
