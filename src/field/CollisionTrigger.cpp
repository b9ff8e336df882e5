/*
 * Physics contacts with the ball are turned into game events, sounds and zone state, with the
 * other object's tag choosing the branch. Solid hits go through the collision handler, which plays
 * a clip, reports wall hits at a limited rate and starts the death sequence on obstacles. Trigger
 * zones go through enter, stay and exit handlers that share timers: enter resets them, stay
 * advances them by the fixed step, and exit undoes what a zone switched on. Level test scenes
 * follow separate paths where the main scene's run can't answer.
 */
#include "field/CollisionTrigger.h"

#include "core/EventManager.h"
#include "core/RunView.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoaderManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/services/Device.h"
#include "platform/time/Time.h"
#include "player/FlappyPlayer.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"

// The course animations are another piece of the level code; used once they exist.
#if __has_include("levels/environment/CourseAnimations.h")
#include "levels/environment/CourseAnimations.h"
// Guards the wake-up branches further down as well as the include. Without it those tags are still
// matched, but nothing happens.
#define ZORBLY_HAVE_COURSE_ANIMATIONS 1
#endif

namespace zorbly {

namespace {
// The constant exists so that its initialiser registers the component during static
// initialisation. The strings are independent of the member names, so renaming a member leaves its
// registered name unchanged.
const bool registered = RegisterComponent<CollisionTrigger>("CollisionTrigger", [](FieldList<CollisionTrigger>& f) {
  f.Add("rimSound", &CollisionTrigger::rimSound);
  f.Add("platformSound", &CollisionTrigger::platformSound);
  f.Add("trampoulineSound", &CollisionTrigger::trampoulineSound);
  f.Add("wallSound", &CollisionTrigger::wallSound);
  f.Add("audioSource", &CollisionTrigger::audioSource);
  f.Add("doubleTapTimer", &CollisionTrigger::doubleTapTimer);
  f.Add("timerBound", &CollisionTrigger::timerBound);
  f.Add("timerFirstTimeBound", &CollisionTrigger::timerFirstTimeBound);
  f.Add("timesToHide", &CollisionTrigger::timesToHide);
  f.Add("timesCurrentSession", &CollisionTrigger::timesCurrentSession);
  f.Add("timerCurrentSessioncounter", &CollisionTrigger::timerCurrentSessioncounter);
  f.Add("timeLastHitWall", &CollisionTrigger::timeLastHitWall);
  f.Add("currentTimerBound", &CollisionTrigger::currentTimerBound);
  f.Add("currenTime", &CollisionTrigger::currenTime);
});
const bool registeredButton = RegisterComponent<LevelButton>(
    "LevelButton", [](FieldList<LevelButton>& f) { f.Add("ObjectsToHide", &LevelButton::ObjectsToHide); });

constexpr double kWallDebounce = 0.05;

// The fallback is static so that the returned reference stays valid when there is no collider or
// no game object.
const std::string& TagOf(const Collider2D* c) {
  static const std::string none;
  return c && c->gameObject ? c->gameObject->tag : none;
}
}  // namespace

void CollisionTrigger::Awake() { timerCurrentSessioncounter = 0; }

void CollisionTrigger::OnApplicationPause(bool paused) {
  // A session, for the hint limit, is the time since the game last came to the foreground.
  if (!paused) timerCurrentSessioncounter = 0;
}

// Prefers the scene this object belongs to over the active one. Build index 0 is the main scene,
// and having no scene at all counts as the main scene too.
bool CollisionTrigger::InGameScene() const {
  Scene* s = gameObject && gameObject->scene() ? gameObject->scene() : Scene::Active();
  return !s || s->buildIndex == 0;
}

bool CollisionTrigger::ThreePointRun() const {
  if (InGameScene()) return Run().CurrentGameplayIs(PlayerType::ThreePointLimit);
  const LevelInfoPtr& l = LevelLoaderManager::currentLevel;
  return l && l->currentGameplay == PlayerType::ThreePointLimit;
}

// One source serves all the clips, so its clip is swapped before each start. A missing source or
// clip means silence.
void CollisionTrigger::Play(const AudioClipPtr& clip) {
  AudioSource* src = audioSource.get();
  if (!src || !clip) return;
  src->clip = clip;
  src->Play();
}

void CollisionTrigger::WallEvent() {
  float now = static_cast<float>(Time::realtimeSinceStartup);
  // Zero means no hit so far, so the first one passes. A dropped hit leaves the stored time alone:
  // after a hit at 10.00 s, one at 10.03 is dropped, and one at 10.07 passes because it is
  // measured from 10.00.
  if (timeLastHitWall == 0 || now - timeLastHitWall > kWallDebounce) {
    timeLastHitWall = now;
    EventManager::Instance().SendOnPlayerHitWall();
  }
}

void CollisionTrigger::SetFlappyInside(bool inside) {
  if (CurrentRunGameplay() != PlayerType::FlappyPlayer) return;
  // The controller on this ball (the collision trigger rides on it), else the manager's.
  auto* flappy = GetComponent<FlappyPlayer>();
  if (!flappy)
    if (PlayerManager* pm = PlayerManager::Instance()) flappy = dynamic_cast<FlappyPlayer*>(pm->currentPlayer.get());
  // Still null when the manager is absent or its current player is another kind of controller; the
  // flag is then left alone.
  if (flappy) flappy->isInsideCircle = inside;
}

void CollisionTrigger::OnCollisionEnter2D(const Collision2D& c) {
  // A copy, because event handlers run before the last tag test and the string must not depend on
  // the other object by then.
  const std::string tag = TagOf(c.collider);
  const RunView& run = Run();
  EventManager& ev = EventManager::Instance();
  // The sound of what the ball hit (none when the player turned sounds off).
  if (run.HasGame() && !run.SoundStoppedByUser()) {
    if (tag == "Rim") {
      Play(rimSound);
    } else if (tag == "Wall") {
      Play(wallSound ? wallSound : platformSound);
      Log::Info("Collision with wall");
    } else if (tag == "Platform") {
      AudioSource* src = audioSource.get();
      // Contacts in quick succession don't restart the clip. As the source is shared, any other
      // clip still playing also holds this one back.
      if (!src || !src->isPlaying()) Play(platformSound);
      Log::Info("Collision with Platform");
    } else if (tag == "Tramp") {
      Play(trampoulineSound);
    } else if (tag == "Chain") {
      ev.SendOnChainHit();
    }
  }
  // Wall event, debounced on real time.
  if (run.HasGame() && tag == "Wall") WallEvent();
  // An obstacle kills the ball; the dead flag keeps a second obstacle from killing the ball again.
  if (tag == "obstacle" && !run.PlayerDead()) {
    ev.SendPlayerDeathEvent();
    if (run.HasGame()) {
      // An obstacle outside any layer gives null here: the null is recorded and the event that
      // carries a layer name is not sent.
      LayerPrefab* layer = c.collider ? c.collider->GetComponentInParent<LayerPrefab>() : nullptr;
      // Recorded after the death's handlers ran and before onPlayerDeathA names the layer;
      // a continue restarts from it (PlayerManager::ResetPlayerFromCheckpoint).
      RecordDeathLayer(layer);
      if (layer) ev.SendPlayerDeathEventA(layer->gameObject->name);
    }
  }
  // Outside the main scene (the level test scene): walls sound and send their event here.
  if (!InGameScene() && tag == "Wall") {
    Play(wallSound ? wallSound : platformSound);
    WallEvent();
    Log::Info("Collision with wall");
  }
}

void CollisionTrigger::OnTriggerEnter2D(Collider2D* zone) {
  const std::string tag = TagOf(zone);
  EventManager& ev = EventManager::Instance();
  if (tag == "Finish") {
    if (Run().UseSwishAnim()) Device::HapticMedium();
    ev.SendOnFinishLevelEvent();
  } else if (tag == "Button") {
    if (LevelButton* b = zone->GetComponent<LevelButton>()) b->OnBallEnter();
  } else if (tag == "WakeUp" || tag == "WakeUpWithPause" || tag == "LoopAnimation") {
#ifdef ZORBLY_HAVE_COURSE_ANIMATIONS
    if (tag == "LoopAnimation") {
      if (AnimationLoop* a = zone->GetComponent<AnimationLoop>()) a->StartAnim();
    } else if (AnimationWakeUp* a = zone->GetComponent<AnimationWakeUp>()) {
      if (tag == "WakeUp") a->OnWakeUp();
      else a->StartAnim();
    }
#endif
  } else if (tag == "DoubleTap") {
    // Each entry starts from zero, so short visits never add up to a hint. With the default bounds
    // a first-time player waits 1 second and others 6.
    doubleTapTimer = 0;
    const UserData* profile = Run().Profile();
    bool firstTime = profile && profile->fisrtTimeInDoubleTap;
    currentTimerBound = firstTime ? timerFirstTimeBound : timerBound;
  } else if (tag == "ThreePointLimit") {
    if (ThreePointRun()) {
      ev.SendOnThreePointLimit(true);
      currenTime = 0;
    } else {
      SetFlappyInside(true);
    }
  }
}

void CollisionTrigger::OnTriggerStay2D(Collider2D* zone) {
  // A reference is enough here, since the tag is not read again once an event or a destroy has
  // run.
  const std::string& tag = TagOf(zone);
  if (tag == "DoubleTap") {
    const UserData* profile = Run().Profile();
    // Checked before the timer moves, so no time builds up once either limit is reached: by
    // default 4 viewings in the profile or 2 hints in this session.
    if (!profile || profile->doubleTapTimesViewed >= timesToHide || timerCurrentSessioncounter >= timesCurrentSession)
      return;
    doubleTapTimer += Time::fixedDeltaTime;
    if (doubleTapTimer >= static_cast<float>(currentTimerBound)) {
      // The bound was chosen on entry, so clearing the flag now affects only later zones, which
      // then use the longer wait.
      ClearFirstTimeInDoubleTap();
      ++timerCurrentSessioncounter;
      ShowDoubleTapHint();
      // Once per zone.
      Destroy(zone->gameObject);
    }
  } else if (tag == "ThreePointLimit") {
    // Reset on entry and on exit, so it measures a single visit to the zone.
    if (Run().CurrentGameplayIs(PlayerType::ThreePointLimit)) currenTime += Time::fixedDeltaTime;
  }
}

void CollisionTrigger::OnTriggerExit2D(Collider2D* zone) {
  const std::string tag = TagOf(zone);
  // Only this kind of zone stops its animation when the ball leaves; the other two wake-up tags
  // have no exit branch.
  if (tag == "WakeUpWithPause") {
#ifdef ZORBLY_HAVE_COURSE_ANIMATIONS
    if (AnimationWakeUp* a = zone->GetComponent<AnimationWakeUp>()) a->StopAnim();
#endif
  } else if (tag == "ThreePointLimit") {
    if (ThreePointRun()) {
      EventManager::Instance().SendOnThreePointLimit(false);
      currenTime = 0;
    } else {
      SetFlappyInside(false);
    }
  }
}

void LevelButton::OnBallEnter() {
  // References whose object is already gone are skipped. The button goes last, along with its
  // zone, so it can't be pressed again.
  for (auto& r : ObjectsToHide)
    if (GameObject* g = r.get()) Destroy(g);
  Destroy(gameObject);
}

}  // namespace zorbly
