/*
 * Plays clips on an object: one state is kept per clip, and each frame the enabled ones move on,
 * fire their events and write their sampled values through a binding. The clip fields can be
 * changed directly, so lookups and the step first call SyncStates to build states for new clips.
 * Play switches to one state at once, while CrossFade captures the current pose and lets later
 * steps blend away from it. Time stays unwrapped in the state and is wrapped just for sampling.
 */
#include "platform/anim/Animation.h"

#include <algorithm>

#include "platform/io/Log.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
// Time is a sum of float steps: ten of 0.03 land a hair under 0.3, which must still count as the
// end.
constexpr double kEndEpsilon = 1e-6;

bool EndsAndStops(WrapMode m) { return m == WrapMode::Once || m == WrapMode::Default; }

std::string_view StripAnimFolder(std::string_view n) {
  if (n.rfind("anim/", 0) == 0) n.remove_prefix(5);
  return n;
}

const bool registered = RegisterComponent<Animation>("Animation", [](FieldList<Animation>& f) {
  f.Add("clips", &Animation::clips);
  f.Add("clip", &Animation::clip);
  f.Add("playAutomatically", &Animation::playAutomatically);
  f.Add("wrapMode", &Animation::wrapMode);
  f.Add("useUnscaledTime", &Animation::useUnscaledTime);
  f.Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
});
}  // namespace

// ---- state -----------------------------------------------------------------------------

void AnimationState::SetTime(float t) {
  // Works on a stopped state too: the pose is written at once, without firing events or starting
  // playback.
  time_ = t;
  if (owner_) owner_->Apply(*this);
}

float AnimationState::length() const { return clip_ ? clip_->length : 0.f; }

float AnimationState::normalizedTime() const {
  float len = length();
  return len > 0 ? static_cast<float>(time_ / len) : 0.f;
}

void AnimationState::SetNormalizedTime(float t) { SetTime(t * length()); }

// ---- component -------------------------------------------------------------------------

void Animation::SyncStates() {
  // The stored count starts as the largest size_t, so the first call gets past this test.
  if (syncedClips_ == clips.size() && syncedDefault_ == clip.get()) return;
  auto ensure = [this](const AnimationClipPtr& c, const std::string& name) {
    if (!c) return;
    // A clip that is both the default and in the list gets one state. States are not removed again
    // and sit behind unique_ptr, so pointers from GetState survive growth of the vector.
    for (auto& s : states_)
      if (s->clip_ == c) return;
    auto s = std::make_unique<AnimationState>();
    s->owner_ = this;
    s->name_ = name.empty() ? c->name : name;
    s->clip_ = c;
    // The component's mode beats the clip's and is copied here: changing wrapMode later leaves
    // existing states as they are.
    s->wrapMode = wrapMode != WrapMode::Default ? wrapMode : c->wrapMode;
    states_.push_back(std::move(s));
  };
  ensure(clip, {});
  for (auto& c : clips) ensure(c, {});
  syncedClips_ = clips.size();
  syncedDefault_ = clip.get();
}

void Animation::AddClip(AnimationClipPtr c, std::string name) {
  if (!c) {
    Log::Error("Animation.AddClip on " + gameObject->name + ": no clip");
    return;
  }
  // Brings in the listed clips first, so that a state of the same name is replaced, not doubled.
  SyncStates();
  for (auto& s : states_)
    if (s->name_ == (name.empty() ? c->name : name)) {
      s->clip_ = c;  // same name: the new clip replaces the old one
      s->binding_.Reset();
      return;
    }
  auto s = std::make_unique<AnimationState>();
  s->owner_ = this;
  s->name_ = name.empty() ? c->name : name;
  s->clip_ = c;
  s->wrapMode = wrapMode != WrapMode::Default ? wrapMode : c->wrapMode;
  states_.push_back(std::move(s));
}

int Animation::GetClipCount() const {
  const_cast<Animation*>(this)->SyncStates();
  return static_cast<int>(states_.size());
}

AnimationState* Animation::GetState(std::string_view name) {
  SyncStates();
  name = StripAnimFolder(name);
  for (auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

void Animation::Apply(AnimationState& s) {
  if (!gameObject || !s.clip_) return;
  if (!s.binding_.BoundTo(s.clip_.get(), gameObject)) s.binding_.Bind(s.clip_, gameObject);
  float t = s.clip_->WrapTime(s.time_, s.wrapMode);
  if (!s.fadeFrom_.empty()) {
    // 0.1 s into a 0.4 s fade gives 0.25: at full weight, a quarter of the way from the captured
    // pose to the clip's.
    float w = s.fadeLength_ > 0 ? std::min(1.f, s.fadeElapsed_ / s.fadeLength_) : 1.f;
    s.binding_.Apply(t, w * s.weight, &s.fadeFrom_);
  } else {
    s.binding_.Apply(t, s.weight);
  }
}

AnimationState* Animation::Restart(AnimationState& s) {
  for (auto& o : states_)
    if (o.get() != &s) {
      o->enabled = false;
      o->time_ = 0;
      o->fadeFrom_.clear();
    }
  s.time_ = 0;
  s.enabled = true;
  // Event intervals leave out their start, so without this flag an event at time 0 would not fire.
  s.fresh_ = true;
  s.fadeFrom_.clear();
  Apply(s);
  return &s;
}

bool Animation::Play() {
  SyncStates();
  AnimationClipPtr c = clip ? clip : (clips.empty() ? nullptr : clips.front());
  if (!c) return false;
  for (auto& s : states_)
    if (s->clip_ == c) {
      Restart(*s);
      return true;
    }
  return false;
}

bool Animation::Play(std::string_view name) {
  AnimationState* s = GetState(name);
  if (!s) {
    Log::Error("Animation on " + (gameObject ? gameObject->name : std::string("?")) + ": no clip \"" +
               std::string(name) + "\"");
    return false;
  }
  Restart(*s);
  return true;
}

void Animation::Stop() {
  for (auto& s : states_) {
    s->enabled = false;
    s->time_ = 0;
    s->fadeFrom_.clear();
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time_ = 0;
    s->fadeFrom_.clear();
  }
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
  AnimationState* s = GetState(name);
  if (!s) {
    Log::Error("Animation on " + (gameObject ? gameObject->name : std::string("?")) + ": no clip \"" +
               std::string(name) + "\" to cross-fade to");
    return;
  }
  if (fadeLength <= 0) {
    Restart(*s);
    return;
  }
  bool othersPlaying = false;
  for (auto& o : states_)
    if (o.get() != s && o->enabled) othersPlaying = true;
  // Lets a caller ask for the same clip every frame without starting the fade over.
  if (s->enabled && !othersPlaying) return;  // already the only one playing
  if (!gameObject) return;
  if (!s->binding_.BoundTo(s->clip_.get(), gameObject)) s->binding_.Bind(s->clip_, gameObject);
  // Taken through the new clip's binding, so it holds one value per curve of that clip, whatever
  // moved the object before; the other states can therefore stop right away.
  s->fadeFrom_ = s->binding_.Snapshot();
  s->fadeLength_ = fadeLength;
  s->fadeElapsed_ = 0;
  if (!s->enabled) {
    s->time_ = 0;
    s->fresh_ = true;
  }
  for (auto& o : states_)
    if (o.get() != s) {
      o->enabled = false;
      o->time_ = 0;
      o->fadeFrom_.clear();
    }
  s->enabled = true;
}

bool Animation::IsPlaying(std::string_view name) const {
  auto* self = const_cast<Animation*>(this);
  AnimationState* s = self->GetState(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const {
  for (auto& s : states_)
    if (s->enabled) return true;
  return false;
}

void Animation::Sample() {
  SyncStates();
  for (auto& s : states_)
    if (s->enabled) Apply(*s);
}

void Animation::OnEnable() {
  JoinAnimationPhase();
  if (playAutomatically) Play();
}

void Animation::OnDisable() { LeaveAnimationPhase(); }

void Animation::AnimationStep() {
  SyncStates();
  float dt = useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
  Ref<Component> self(this);
  // A copy, because an event handler may add states while the loop runs.
  std::vector<AnimationState*> playing;
  for (auto& s : states_)
    if (s->enabled) playing.push_back(s.get());
  for (AnimationState* s : playing) {
    // self is tested first: once a handler has destroyed the component, its states are gone too.
    if (!self || !s->enabled || !s->clip_) continue;
    double prev = s->time_;
    s->time_ += static_cast<double>(dt) * s->speed;
    if (!s->fadeFrom_.empty()) s->fadeElapsed_ += dt;
    bool fresh = s->fresh_;
    // Cleared before the events, so that finding it set afterwards means a handler restarted the
    // state.
    s->fresh_ = false;
    double len = s->clip_->length;
    if (s->speed >= 0)
      FireAnimationEvents(*s->clip_, s->wrapMode, prev, s->time_, fresh, gameObject);
    // An event may have stopped or restarted this state, or switched the object off.
    if (!self || !s->enabled || s->fresh_) continue;
    if (EndsAndStops(s->wrapMode) && (s->time_ >= len - kEndEpsilon || (s->speed < 0 && s->time_ <= 0))) {
      // Cuts off the overshoot: 0.29 s plus a 0.016 s frame is 0.306 on a 0.3 s clip, and is
      // sampled at 0.3.
      s->time_ = s->speed < 0 ? 0 : len;
      s->fadeElapsed_ = s->fadeLength_;  // end values exactly, whatever the fade
      Apply(*s);
      s->enabled = false;
      // Rewound after the last Apply, so the object keeps the end pose.
      s->time_ = 0;
      s->fadeFrom_.clear();
      continue;
    }
    Apply(*s);
    if (!s->fadeFrom_.empty() && s->fadeElapsed_ >= s->fadeLength_) s->fadeFrom_.clear();
  }
}

}  // namespace zorbly
