// The ball's contacts: sounds and the wall event, deaths and the death layer, the finish and
// course buttons, the double-tap hint limits and the three-point zones.
#include <gtest/gtest.h>

#include "../player/player_test_support.h"
#include "core/GameManager.h"
#include "field/CollisionTrigger.h"
#include "levels/LayerPrefab.h"
#include "levels/environment/CourseAnimations.h"
#include "platform/anim/Animation.h"
#include "menus/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider2D.h"
#include "platform/time/Time.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

using playertest::PlayerTest;

// Contacts are handed straight to the ball's CollisionTrigger through Touch and Stay, so apart
// from the falling test no physics is involved and the number of contacts is exact. The tag on the
// other collider decides how each contact is handled.
class ContactTest : public PlayerTest {
 protected:
  // The audio manager is linked before the game starts and the ball is fetched. The counters are
  // cleared last, so events sent while starting do not count.
  void SetUp() override {
    PlayerTest::SetUp();
    gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
    audio = scene->CreateGameObject("Audio")->AddComponent<AudioManager>();
    gm->audioManager = audio;
    ui = scene->CreateGameObject("UI")->AddComponent<UIManager>();
    MakeManager();
    pm->OnStartGame(Level(PlayerType::Default01), false);
    ct = Ctrl()->GetComponent<CollisionTrigger>();
    ASSERT_TRUE(ct);
    n = {};
  }
  // A collider tagged `tag` (a box), optionally under a layer.
  Collider2D* Thing(const std::string& tag, Transform* parent = nullptr, bool trigger = false) {
    // The object's name is the tag plus "Thing"; the button test looks for "/ButtonThing" by that
    // name.
    GameObject* g = scene->CreateGameObject(tag + "Thing");
    g->tag = tag;
    if (parent) g->transform->SetParent(parent, false);
    auto* b = g->AddComponent<BoxCollider2D>();
    b->SetIsTrigger(trigger);
    return b;
  }
  void Touch(Collider2D* c) {
    Collision2D hit;
    hit.collider = c;
    hit.gameObject = c->gameObject;
    ct->OnCollisionEnter2D(hit);
  }
  void Stay(Collider2D* zone, int steps) {
    // Each call counts as one step of 1/60 s, so 30 steps are half a second. The loop ends early
    // once the zone is marked for destruction, because a zone that has fired must not be used
    // further.
    for (int i = 0; i < steps && zone->gameObject && !zone->gameObject->destroyRequested(); ++i) ct->OnTriggerStay2D(zone);
  }

  GameManager* gm = nullptr;
  AudioManager* audio = nullptr;
  UIManager* ui = nullptr;
  CollisionTrigger* ct = nullptr;
};

TEST_F(ContactTest, WallContactsCloserThanTheDebounceGiveOneEvent) {
  struct Case {
    double gap;
    int events;
  } cases[] = {{0.03, 1}, {0.06, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    n = {};
    Collider2D* wall = Thing("Wall");
    // Starts the cases at 103 and 106 s. The same CollisionTrigger serves both, so without this
    // distance the last touch of the first case could swallow the first touch of the second.
    Time::realtimeSinceStartup = 100 + c.gap * 100;
    Touch(wall);
    Time::realtimeSinceStartup += c.gap;
    Touch(wall);
    EXPECT_EQ(n.hitWall, c.events);
  }
}

TEST_F(ContactTest, SoundsPlayOnTheBallsSourceUnlessSoundIsOff) {
  AudioSource* src = ct->audioSource.get();
  ASSERT_TRUE(src);
  ASSERT_TRUE(ct->rimSound && ct->platformSound && ct->wallSound);
  Touch(Thing("Rim"));
  EXPECT_EQ(src->clip, ct->rimSound);
  EXPECT_TRUE(src->isPlaying());
  Touch(Thing("Wall"));
  EXPECT_EQ(src->clip, ct->wallSound);
  Touch(Thing("Chain"));
  EXPECT_EQ(n.chain, 1);
  // A platform waits for the sound already playing.
  Touch(Thing("Platform"));
  EXPECT_EQ(src->clip, ct->wallSound);

  // The source is stopped and its clip cleared, so a clip found at the end could only come from
  // the touches made with sound off.
  src->Stop();
  src->clip.reset();
  audio->isSoundStopedByUser = true;
  n = {};
  // Moves past the debounce left by the earlier wall contact; otherwise the wall event below could
  // be held back for the wrong reason.
  Time::realtimeSinceStartup += 1;
  Touch(Thing("Wall"));
  Touch(Thing("Chain"));
  Touch(Thing("Rim"));
  EXPECT_EQ(n.hitWall, 1);  // the event still goes
  // Unlike the wall event, the chain event is sent only while sound is on.
  EXPECT_EQ(n.chain, 0);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FALSE(src->clip);
}

TEST_F(ContactTest, ADroppedBallDiesOnAnObstacleOnceAndRecordsItsLayer) {
  GameObject* layer = scene->CreateGameObject("layer12");
  layer->tag = "layer";
  auto* lp = layer->AddComponent<LayerPrefab>();
  lp->LayerSize = 20;
  Collider2D* spikes = Thing("obstacle", layer->transform);
  // Placed under the ball's own x, and with zero velocity the ball drops straight onto it. This is
  // the one death here that comes from a real collision.
  spikes->transform()->SetLocalPosition({BallPos().x, -6, 0});
  spikes->transform()->SetLocalScale({3, 0.5f, 1});
  Ctrl()->rb->SetVelocity({0, 0});
  Frames(90);
  EXPECT_EQ(n.deaths, 1);
  // `deaths` counts each death, while `deathsA` counts the event that carries a layer name. It
  // stays at 0 when the obstacle has no layer above it.
  EXPECT_EQ(n.deathsA, 1);
  EXPECT_EQ(n.lastLayer, "layer12");
  EXPECT_EQ(gm->deathLayer.get(), lp);
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  // Dead: another obstacle contact sends nothing.
  Touch(Thing("obstacle", layer->transform));
  EXPECT_EQ(n.deaths, 1);
  EXPECT_EQ(n.deathsA, 1);
}

TEST_F(ContactTest, AnObstacleOutsideEveryLayerKillsWithoutALayer) {
  Touch(Thing("obstacle"));
  EXPECT_EQ(n.deaths, 1);
  EXPECT_EQ(n.deathsA, 0);
  EXPECT_FALSE(gm->deathLayer);
}

TEST_F(ContactTest, FinishAndCourseButtons) {
  ct->OnTriggerEnter2D(Thing("Finish", nullptr, true));
  EXPECT_EQ(n.finishes, 1);
  // Finishing sets the same flag as dying, but the ball stays visible.
  EXPECT_TRUE(PlayerManager::isPlayerDead);
  EXPECT_TRUE(FirstBall()->ball->activeSelf());

  Collider2D* button = Thing("Button", nullptr, true);
  auto* lb = button->gameObject->AddComponent<LevelButton>();
  GameObject* door = scene->CreateGameObject("Door");
  lb->ObjectsToHide = {door};
  // The button still works although the finish has just set `isPlayerDead`. The frame after it
  // lets the hidden door and the used button leave the scene.
  ct->OnTriggerEnter2D(button);
  Frames(1);
  EXPECT_FALSE(scene->Find("/Door"));
  EXPECT_FALSE(scene->Find("/ButtonThing"));
}

TEST_F(ContactTest, DoubleTapHintTimingAndLimits) {
  UserData& profile = *gm->userData;
  // The timings below hold only for a profile that has never shown the hint.
  ASSERT_TRUE(profile.fisrtTimeInDoubleTap);
  ASSERT_EQ(profile.doubleTapTimesViewed, 0);
  // Never seen: after 1 s in the zone.
  Collider2D* zone = Thing("DoubleTap", nullptr, true);
  ct->OnTriggerEnter2D(zone);
  // 55 steps are about 0.92 s, just short of the second; 10 more make 1.08 s.
  Stay(zone, 55);
  EXPECT_EQ(profile.doubleTapTimesViewed, 0);
  Stay(zone, 10);
  EXPECT_EQ(profile.doubleTapTimesViewed, 1);
  EXPECT_FALSE(profile.fisrtTimeInDoubleTap);
  EXPECT_TRUE(zone->gameObject->destroyRequested());
  // Afterwards: 6 s.
  zone = Thing("DoubleTap", nullptr, true);
  ct->OnTriggerEnter2D(zone);
  // 300 steps are 5 s and must show nothing; 65 more bring it to about 6.08 s.
  Stay(zone, 5 * 60);
  EXPECT_EQ(profile.doubleTapTimesViewed, 1);
  Stay(zone, 65);
  EXPECT_EQ(profile.doubleTapTimesViewed, 2);
  // Twice per session.
  zone = Thing("DoubleTap", nullptr, true);
  ct->OnTriggerEnter2D(zone);
  Stay(zone, 10 * 60);
  EXPECT_EQ(profile.doubleTapTimesViewed, 2);
  // The refused zone survives, so the same one can be entered again after the pause.
  EXPECT_FALSE(zone->gameObject->destroyRequested());
  // A new session allows it again, up to four views per profile.
  ct->OnApplicationPause(true);
  ct->OnApplicationPause(false);
  ct->OnTriggerEnter2D(zone);
  Stay(zone, 7 * 60);
  EXPECT_EQ(profile.doubleTapTimesViewed, 3);
  // Only one hint has been shown since the pause, so it is the profile's total of 4 that blocks
  // the next one, not the session limit.
  profile.SetDoubleTapTimesViewed(4);
  ct->OnApplicationPause(false);
  zone = Thing("DoubleTap", nullptr, true);
  ct->OnTriggerEnter2D(zone);
  Stay(zone, 10 * 60);
  EXPECT_EQ(profile.doubleTapTimesViewed, 4);
}

TEST_F(ContactTest, ThreePointZonesReportOnlyInThatMode) {
  Collider2D* zone = Thing("ThreePointLimit", nullptr, true);
  ct->OnTriggerEnter2D(zone);
  ct->OnTriggerExit2D(zone);
  EXPECT_EQ(n.threeLimit, 0);  // the default mode

  gm->currentLevel = Level(PlayerType::FlappyPlayer);
  ct->OnTriggerEnter2D(zone);
  EXPECT_EQ(n.threeLimit, 0);

  gm->currentLevel = Level(PlayerType::ThreePointLimit);
  ct->OnTriggerEnter2D(zone);
  EXPECT_EQ(n.threeLimit, 1);
  EXPECT_TRUE(n.lastInside);
  Stay(zone, 30);
  // Thirty float additions of 1/60 do not give exactly 0.5, hence the tolerance. Leaving the zone
  // sets the time back to 0.
  EXPECT_NEAR(ct->currenTime, 0.5f, 1e-3);
  ct->OnTriggerExit2D(zone);
  EXPECT_EQ(n.threeLimit, 2);
  EXPECT_FALSE(n.lastInside);
  EXPECT_FLOAT_EQ(ct->currenTime, 0);

  // The level test scene goes by its own descriptor.
  scene->buildIndex = 1;
  // The two levels disagree on purpose: the event can arrive only if the game manager's mode is
  // ignored in this scene.
  gm->currentLevel = Level(PlayerType::Default01);
  LevelLoaderManager::currentLevel = Level(PlayerType::ThreePointLimit);
  ct->OnTriggerEnter2D(zone);
  EXPECT_EQ(n.threeLimit, 3);
}

}  // namespace
}  // namespace zorbly

namespace zorbly {
namespace {

TEST_F(ContactTest, WakeUpZonesStartAndPauseTheirAnimations) {
  Collider2D* wake = Thing("WakeUp", nullptr, true);
  wake->gameObject->AddComponent<AnimationWakeUp>();
  ct->OnTriggerEnter2D(wake);
  EXPECT_TRUE(wake->gameObject->destroyRequested());  // fires once

  Collider2D* paused = Thing("WakeUpWithPause", nullptr, true);
  auto* w = paused->gameObject->AddComponent<AnimationWakeUp>();
  auto* anim = scene->CreateGameObject("Saw")->AddComponent<Animation>();
  anim->playAutomatically = false;
  anim->clip = AnimationClips::Load("anim/Float");
  ASSERT_TRUE(anim->clip);
  w->ObjectsToAnimate = {anim};
  ct->OnTriggerEnter2D(paused);
  EXPECT_TRUE(w->animStarted);
  EXPECT_TRUE(anim->isPlaying());
  // Leaving freezes the clip by setting its state's speed to 0, and the zone itself is not used up
  // as the plain "WakeUp" one is.
  ct->OnTriggerExit2D(paused);
  AnimationState* s = anim->GetState(anim->clip->name);
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->speed, 0);
}

}  // namespace
}  // namespace zorbly
