/*
 * Starts, loops and freezes animations on request. AnimationLoop polls one clip from a routine and
 * replays it whenever it has stopped. AnimationWakeUp drives a list of animations, either playing
 * them once and destroying its own object, or starting them and then switching their speed between
 * 0 and 1. Unset animation references are skipped throughout.
 */
#include "levels/environment/CourseAnimations.h"

#include "platform/anim/Animation.h"
#include "platform/scene/Scene.h"

namespace zorbly {
namespace {

// Every state of an animation: one per clip, named after the clip.
template <class Fn>
void ForEachState(Animation& a, Fn fn) {
  auto visit = [&](const AnimationClipPtr& c) {
    if (!c) return;
    if (AnimationState* s = a.GetState(c->name)) fn(*s);
  };
  for (const AnimationClipPtr& c : a.clips) visit(c);
  // The default clip may be missing from the list, so it is visited separately, but only then, to
  // avoid handling its state twice.
  bool listed = false;
  for (const AnimationClipPtr& c : a.clips) listed = listed || c == a.clip;
  if (!listed) visit(a.clip);
}

}  // namespace

void AnimationLoop::StartAnim() {
  // The running routine is stopped first so that two loops do not poll the same clip. hasStarted
  // is not cleared, so a restart after the first play goes on from loopStartTime.
  StopRoutine("Loop");
  StartRoutine("Loop", Loop());
}

Routine AnimationLoop::Loop() {
  while (true) {
    // Waiting comes first in the loop so that each path, including the continue below, gives up
    // the frame; otherwise an unset or playing animation would spin here forever.
    co_await NextFrame();
    Animation* a = anim.get();
    if (!a || a->IsPlaying(animName)) continue;
    if (!hasStarted) {
      a->Play(animName);
      hasStarted = true;
    } else if (a->Play(animName)) {
      // Play restarts at 0, so the loop point is set after it.
      if (AnimationState* s = a->GetState(animName)) s->SetTime(loopStartTime);
    }
  }
}

void AnimationWakeUp::OnWakeUp() {
  for (const Ref<Animation>& a : ObjectsToAnimate)
    if (a) a->Play();
  if (Scene* s = gameObject->scene()) s->Destroy(gameObject);
}

void AnimationWakeUp::StartAnim() {
  if (!animStarted) {
    for (const Ref<Animation>& a : ObjectsToAnimate)
      if (a) a->Play();
    // StopAnim leaves this flag set, so the next StartAnim skips Play and only restores the speed,
    // which lets the clips go on from where they froze.
    animStarted = true;
  }
  SetSpeed(1);
}

void AnimationWakeUp::StopAnim() { SetSpeed(0); }

void AnimationWakeUp::SetSpeed(float speed) {
  for (const Ref<Animation>& a : ObjectsToAnimate)
    if (a) ForEachState(*a, [speed](AnimationState& s) { s.speed = speed; });
}

void PlayAnimation::TriggerAnimation() {
  if (Animation* a = triggerAnimation.get()) a->Play();
}

static const bool kAnimationLoopRegistered =
    RegisterComponent<AnimationLoop>("AnimationLoop", [](FieldList<AnimationLoop>& f) {
      f.Add("anim", &AnimationLoop::anim);
      f.Add("animName", &AnimationLoop::animName);
      f.Add("loopStartTime", &AnimationLoop::loopStartTime);
      f.Add("hasStarted", &AnimationLoop::hasStarted);
      f.Method("StartAnim", &AnimationLoop::StartAnim);
    });

static const bool kAnimationWakeUpRegistered =
    RegisterComponent<AnimationWakeUp>("AnimationWakeUp", [](FieldList<AnimationWakeUp>& f) {
      f.Add("ObjectsToAnimate", &AnimationWakeUp::ObjectsToAnimate);
      f.Add("animStarted", &AnimationWakeUp::animStarted);
      f.Method("OnWakeUp", &AnimationWakeUp::OnWakeUp);
      f.Method("StartAnim", &AnimationWakeUp::StartAnim);
      f.Method("StopAnim", &AnimationWakeUp::StopAnim);
    });

static const bool kPlayAnimationRegistered =
    RegisterComponent<PlayAnimation>("PlayAnimation", [](FieldList<PlayAnimation>& f) {
      f.Add("triggerAnimation", &PlayAnimation::triggerAnimation);
      f.Method("TriggerAnimation", &PlayAnimation::TriggerAnimation);
    });

}  // namespace zorbly
