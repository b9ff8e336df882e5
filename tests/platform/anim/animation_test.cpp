/*
 * Plays short clips on an Animation component and compares the pose after an exact number of
 * frames. The counts rest on 60 frames a second, so a 0.5 s clip ends on frame 30. Clips come from
 * inline JSON, from fixture files or from scene data, and their curves drive transforms, tints and
 * active flags on the object and its children. Within a test the steps add up: each Frames call
 * carries on from the time the last one reached, so changing one count shifts the checks after it.
 */
#include <gtest/gtest.h>

#include "anim_test_util.h"
#include "platform/anim/Animation.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

using animtest::AnimScene;
using animtest::Clip;
using animtest::Tint;

// 0.5 s: slides right, stretches, fades the glow out and hides the badge after 0.4 s.
constexpr const char* kPop = R"({"name": "Pop", "length": 0.5, "wrapMode": "Once", "curves": [
  {"path": "", "property": "position.x", "keys": [[0, 0], [0.5, 2]]},
  {"path": "", "property": "scale.y", "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 4}, {"t": 0.5, "v": 3}]},
  {"path": "Glow", "property": "color.a", "keys": [[0, 1], [0.5, 0]]},
  {"path": "Glow/Badge", "property": "active", "keys": [[0, 1], [0.4, 0]]}]})";

// The objects kPop animates. Their names have to match the clip's paths, which start at the object
// holding the Animation: "" is root, "Glow" its child and "Glow/Badge" its grandchild.
struct PopRig {
  GameObject* root;
  GameObject* glow;
  GameObject* badge;
  Tint* tint;
  Animation* anim;
};

// Builds the hierarchy before the clip is added and starts nothing: playAutomatically is off, so a
// test's own Play call is frame 0 and its frame counts hold.
PopRig MakePop(Scene* sc) {
  PopRig r;
  r.root = sc->CreateGameObject("Root");
  r.glow = sc->CreateGameObject("Glow", r.root->transform);
  r.badge = sc->CreateGameObject("Badge", r.glow->transform);
  r.tint = r.glow->AddComponent<Tint>();
  r.anim = r.root->AddComponent<Animation>();
  r.anim->playAutomatically = false;
  r.anim->AddClip(Clip(kPop), "Pop");
  return r;
}

using AnimationTest = AnimScene;

// Near checks serve while the clip runs, but the final pose is compared exactly: the last frame
// has to land on the end keys themselves, not on a time just short of or past 0.5 s.
TEST_F(AnimationTest, OnceClipEndsOnItsExactEndValuesAndStops) {
  PopRig r = MakePop(sc);
  ASSERT_TRUE(r.anim->Play("Pop"));
  EXPECT_FLOAT_EQ(r.root->transform->localPosition().x, 0);  // the start pose at once

  // Halfway: x is 2 * 0.25 / 0.5 = 1, scale.y is on its middle key, and the glow has lost half its
  // alpha. The badge still holds the value of its first key, as an active curve steps instead of
  // blending.
  Frames(15);  // 0.25 s
  EXPECT_NEAR(r.root->transform->localPosition().x, 1, 1e-3);
  EXPECT_NEAR(r.root->transform->localScale().y, 4, 1e-3);
  EXPECT_NEAR(r.tint->c.a, 0.5f, 1e-3);
  EXPECT_TRUE(r.badge->activeSelf());

  Frames(9);  // 0.4 s: the step of the active curve
  EXPECT_FALSE(r.badge->activeSelf());

  Frames(5);  // 29 frames: one short of the end
  EXPECT_TRUE(r.anim->isPlaying());
  EXPECT_LT(r.root->transform->localPosition().x, 2);

  Frames(1);
  EXPECT_FALSE(r.anim->isPlaying());
  EXPECT_FALSE(r.anim->IsPlaying("Pop"));
  EXPECT_EQ(r.root->transform->localPosition().x, 2);
  EXPECT_EQ(r.root->transform->localScale().y, 3);
  EXPECT_EQ(r.tint->c.a, 0);
  EXPECT_FALSE(r.badge->activeSelf());

  // Stopped means left alone.
  r.root->transform->SetLocalPosition({7, r.root->transform->localPosition().y, 0});
  // x was moved to 7 by hand; a stopped clip that still wrote its end pose would pull it back to
  // 2.
  Frames(3);
  EXPECT_EQ(r.root->transform->localPosition().x, 7);

  // Playing again restarts from 0, which also brings the badge back.
  r.anim->Play("Pop");
  EXPECT_EQ(r.root->transform->localPosition().x, 0);
  EXPECT_TRUE(r.badge->activeSelf());
}

// Loop and PingPong both give 0.5 at 0.75 s, so that moment alone can't tell them apart; the extra
// check at 0.667 s does.
TEST_F(AnimationTest, WrapModesAfterTheEnd) {
  struct Case {
    WrapMode mode;
    float expectX;  // after 0.75 s of a 0.5 s clip going 0 -> 1
    bool playing;
  } cases[] = {
      {WrapMode::Loop, 0.5f, true},
      {WrapMode::PingPong, 0.5f, true},
      {WrapMode::ClampForever, 1, true},
      {WrapMode::Once, 1, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    GameObject* g = sc->CreateGameObject("G");
    auto* a = g->AddComponent<Animation>();
    a->playAutomatically = false;
    a->wrapMode = c.mode;
    a->AddClip(Clip(R"({"length": 0.5, "curves": [{"property": "position.x", "keys": [[0, 0], [0.5, 1]]}]})"), "A");
    a->Play("A");
    // That is 0.167 s into the second pass, a third of the clip. Loop has started over and reads
    // 1/3, while PingPong is on its way back and reads 1 - 1/3 = 2/3.
    Frames(40);  // 0.667 s
    if (c.mode == WrapMode::Loop) {
      EXPECT_NEAR(g->transform->localPosition().x, 1.f / 3, 1e-3);
    }
    if (c.mode == WrapMode::PingPong) {
      EXPECT_NEAR(g->transform->localPosition().x, 2.f / 3, 1e-3);
    }
    Frames(5);  // 0.75 s
    EXPECT_NEAR(g->transform->localPosition().x, c.expectX, 1e-3);
    EXPECT_EQ(a->isPlaying(), c.playing);
    // The state's time goes on counting past the clip's length; only the sampling wraps or clamps
    // it. A Once clip has stopped by now, so its time is not checked.
    if (c.playing) {
      EXPECT_NEAR(a->GetState("A")->time(), 0.75f, 1e-4);  // unwrapped
    }
    sc->DestroyImmediate(g);
  }
}

// Both clips hold constant values, 0 and 10 for x and 0 and 90 degrees for rotation, so the pose
// depends on the fade's weight alone and not on where either clip has got to.
TEST_F(AnimationTest, CrossFadeBlendsFromTheCurrentPose) {
  GameObject* g = sc->CreateGameObject("G");
  auto* a = g->AddComponent<Animation>();
  a->playAutomatically = false;
  a->AddClip(Clip(R"({"length": 1, "wrapMode": "Loop", "curves": [
      {"property": "position.x", "keys": [[0, 0], [1, 0]]}, {"property": "rotation", "keys": [[0, 0], [1, 0]]}]})"),
             "Left");
  a->AddClip(Clip(R"({"length": 2, "wrapMode": "Loop", "curves": [
      {"property": "position.x", "keys": [[0, 10], [2, 10]]}, {"property": "rotation", "keys": [[0, 90], [2, 90]]}]})"),
             "Right");
  a->Play("Left");
  Frames(10);
  a->CrossFade("Right", 0.5f);
  // The old clip stops counting as playing as soon as the fade begins, although the pose still
  // sets out from it.
  EXPECT_FALSE(a->IsPlaying("Left"));
  EXPECT_TRUE(a->IsPlaying("Right"));

  // 15 frames are 0.25 s of the 0.5 s fade, a weight of one half: x is 5 and the rotation 45.
  Frames(15);  // halfway through the fade
  EXPECT_NEAR(g->transform->localPosition().x, 5, 1e-3);
  EXPECT_NEAR(g->transform->localRotation(), 45, 1e-2);

  Frames(15);
  EXPECT_NEAR(g->transform->localPosition().x, 10, 1e-5);
  EXPECT_NEAR(g->transform->localRotation(), 90, 1e-5);
  // Past the end of the fade the new clip has to hold the pose by itself, with no trace of the old
  // one.
  Frames(5);
  EXPECT_FLOAT_EQ(g->transform->localPosition().x, 10);
}

// 0.5 s of clip at double speed takes 0.25 s, which is 15 frames: still playing after 14, ended on
// the next, and on the exact end value as at normal speed.
TEST_F(AnimationTest, SpeedTwoHalvesTheDuration) {
  PopRig r = MakePop(sc);
  r.anim->GetState("Pop")->speed = 2;
  r.anim->Play("Pop");
  Frames(14);
  EXPECT_TRUE(r.anim->isPlaying());
  Frames(1);
  EXPECT_FALSE(r.anim->isPlaying());
  EXPECT_EQ(r.root->transform->localPosition().x, 2);
}

// The time is set on the state, not on the component, and the pose follows in the same call: no
// frame runs between a set and its checks.
TEST_F(AnimationTest, SettingTimeSamplesThere) {
  PopRig r = MakePop(sc);
  AnimationState* s = (*r.anim)["Pop"];
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->length(), 0.5f);
  s->SetTime(0.125f);  // not playing: still applied, so a pose can be set from code
  EXPECT_NEAR(r.root->transform->localPosition().x, 0.5f, 1e-5);
  EXPECT_NEAR(r.tint->c.a, 0.75f, 1e-5);

  r.anim->Play("Pop");
  Frames(3);
  // 0.9 of 0.5 s is 0.45 s, so x is 1.8, and the badge is off because its step at 0.4 s has been
  // passed.
  s->SetNormalizedTime(0.9f);
  EXPECT_NEAR(r.root->transform->localPosition().x, 1.8f, 1e-5);
  EXPECT_FALSE(r.badge->activeSelf());
  // Playing on carries on from there: 0.05 s left, so three frames end it.
  Frames(2);
  EXPECT_TRUE(r.anim->isPlaying());
  Frames(1);
  EXPECT_FALSE(r.anim->isPlaying());

  // Sample() applies what is playing without advancing it.
  r.anim->Play("Pop");
  // 6 frames are 0.1 s, where x is 0.4. The position is then spoiled by hand, and Sample has to
  // put back 0.4 and not the value of a later frame.
  Frames(6);
  r.root->transform->SetLocalPosition({-5, r.root->transform->localPosition().y, 0});
  r.anim->Sample();
  EXPECT_NEAR(r.root->transform->localPosition().x, 0.4f, 1e-4);
}

// Two objects play the same clip and differ only in useUnscaledTime, so any difference in their
// poses comes from the time scale.
TEST_F(AnimationTest, UnscaledTimeAnimatesWhileTheGameIsPaused) {
  const char* clip = R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0, 0], [1, 1]]}]})";
  GameObject* menu = sc->CreateGameObject("Menu");
  GameObject* world = sc->CreateGameObject("World");
  auto* m = menu->AddComponent<Animation>();
  auto* w = world->AddComponent<Animation>();
  m->useUnscaledTime = true;
  for (Animation* a : {m, w}) {
    a->playAutomatically = false;
    a->AddClip(Clip(clip), "Move");
    a->Play("Move");
  }
  Time::timeScale = 0;
  // Half a second passes for the menu and none for the world, whose clip still counts as playing
  // while it stands at 0.
  Frames(30);
  EXPECT_NEAR(menu->transform->localPosition().x, 0.5f, 1e-4);
  EXPECT_EQ(world->transform->localPosition().x, 0);
  EXPECT_TRUE(w->isPlaying());
  Time::timeScale = 1;
  // The menu reaches 1 s and ends, as a clip with no wrapMode plays once here. The world has only
  // now had its first half second.
  Frames(30);
  EXPECT_FALSE(m->isPlaying());
  EXPECT_NEAR(world->transform->localPosition().x, 0.5f, 1e-4);
}

// Stop rewinds the clock but not the pose: the state's time is 0 again while x stays where the
// 15th frame put it, near 1.
TEST_F(AnimationTest, StopLeavesValuesAndRewinds) {
  PopRig r = MakePop(sc);
  r.anim->Play("Pop");
  Frames(15);
  r.anim->Stop("Pop");
  float x = r.root->transform->localPosition().x;
  EXPECT_NEAR(x, 1, 1e-3);
  Frames(10);
  EXPECT_EQ(r.root->transform->localPosition().x, x);
  EXPECT_FALSE(r.anim->isPlaying());
  EXPECT_EQ(r.anim->GetState("Pop")->time(), 0);
}

// Counts the calls that animation events make through reflection.
struct EventProbe : Component {
  int hits = 0;
  std::string last;
  void Hit() { ++hits; }
  void Named(std::string s) { last = s; }
};
// Registered from a namespace-scope initialiser, since events find their method by name: "Hit" and
// "Named" here have to match the "function" values in the clips below.
const bool kProbeRegistered = RegisterComponent<EventProbe>("AnimTestEventProbe", [](FieldList<EventProbe>& f) {
  f.Method("Hit", &EventProbe::Hit);
  f.Method("Named", &EventProbe::Named);
});

TEST_F(AnimationTest, EventsCallReflectedMethodsOncePerPass) {
  GameObject* g = sc->CreateGameObject("G");
  auto* probe = g->AddComponent<EventProbe>();
  auto* a = g->AddComponent<Animation>();
  a->playAutomatically = false;
  a->AddClip(Clip(R"({"length": 0.5, "wrapMode": "Loop",
      "curves": [{"property": "position.x", "keys": [[0, 0], [0.5, 1]]}],
      "events": [{"t": 0, "function": "Named", "string": "start"}, {"t": 0.25, "function": "Hit"}]})"),
             "L");
  a->Play("L");
  // The event at time 0 must not be lost: the first frame already moves past it.
  Frames(1);
  EXPECT_EQ(probe->last, "start");
  EXPECT_EQ(probe->hits, 0);
  Frames(14);  // 0.25 s
  EXPECT_EQ(probe->hits, 1);
  // 60 frames in all, two passes of 0.5 s, so "Hit" falls at 0.25 s and 0.75 s. An event fired on
  // each frame after its time would count far more.
  Frames(45);  // 1.0 s: passes 0.75 once more
  EXPECT_EQ(probe->hits, 2);

  LogCapture log;
  a->AddClip(Clip(R"({"length": 0.1, "events": [{"t": 0.05, "function": "Nobody"}]})"), "Lost");
  a->Play("Lost");
  // The event at 0.05 s is due on the third frame; one more makes sure it has been passed. No
  // component has a "Nobody" method, so a log line is the result.
  Frames(4);
  EXPECT_TRUE(log.Contains("has no receiver"));
}

// Covers clips named by file and written inline. The default clip counts along with the two in the
// list, giving 3, and a listed clip can be played by its full asset path.
TEST_F(AnimationTest, SceneDataNamesClipsByAssetOrInline) {
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*sc, R"({"name": "Coin", "components": [
      {"type": "Animation", "clip": {"clip": "anim/Slide"},
       "clips": [{"clip": "anim/Bob"}, {"name": "Tilt", "length": 1,
                 "curves": [{"property": "rotation", "keys": [[0, 0], [1, 30]]}]}]}]})",
                            "coin.json", &errors))
      << (errors.empty() ? "" : errors.front());
  GameObject* coin = sc->Find("/Coin");
  ASSERT_TRUE(coin);
  auto* a = coin->GetComponent<Animation>();
  EXPECT_EQ(a->GetClipCount(), 3);
  EXPECT_TRUE(a->IsPlaying("Slide"));  // playAutomatically plays the default clip
  Frames(30);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(coin->transform->localPosition().x, 2);
  EXPECT_TRUE(a->Play("anim/Bob"));
  EXPECT_TRUE(a->Play("Tilt"));

  // A copy (a prefab instance) animates its own objects.
  GameObject* copy = sc->Instantiate(*coin);
  copy->GetComponent<Animation>()->Play("Slide");
  // Half of Slide's way to 2. A copy still bound to the first coin's transform would move that one
  // instead.
  Frames(15);
  EXPECT_NEAR(copy->transform->localPosition().x, 1, 1e-3);

  LogCapture log;
  Scene other("o");
  // A missing clip fails the whole load, and the log names it.
  EXPECT_FALSE(LoadSceneText(other, R"({"name": "X", "components": [{"type": "Animation", "clip": {"clip": "anim/Nope"}}]})",
                             "bad.json", &errors));
  EXPECT_TRUE(log.Contains("anim/Nope"));
}

// Each case pairs broken clip text with a fragment of the expected message, so that a refusal for
// some other reason doesn't pass.
TEST_F(AnimationTest, BadClipDataIsRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"curves": [{"property": "colour.a", "keys": [[0, 1]]}]})", "unknown property"},
      {R"({"curves": [{"property": "position.x", "keys": []}]})", "non-empty"},
      {R"({"curves": [{"property": "position.x", "keys": [[0]]}]})", "a key must be"},
      {R"({"wrapMode": "Forever"})", "unknown wrapMode"},
      {R"({"length": -1})", "length"},
      {R"({"events": [{"t": 0.1}]})", "event"},
      {R"([1, 2])", "JSON object"},
      {R"({"curves": )", "not JSON"},
  };
  for (auto& c : cases) {
    // Fresh for each case, or an earlier message could satisfy the search.
    std::string err;
    EXPECT_FALSE(ParseAnimationClipText(c.json, "bad", &err)) << c.json;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << " -> " << err;
  }
  // Loading by name has no error string to fill, so the reason is looked for in the log.
  LogCapture log;
  EXPECT_FALSE(AnimationClips::Load("anim/Missing"));
  EXPECT_TRUE(log.Contains("anim/Missing"));
}

// A key is time, value and two tangents. With flat tangents the cubic is 3t² - 2t³, so at 0.25 it
// gives 0.1875 - 0.03125 = 0.15625, below the straight line's 0.25.
TEST_F(AnimationTest, SmoothKeysFollowTheirTangents) {
  ClipCurve c;
  c.interpolation = ClipCurve::Interpolation::Smooth;
  c.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}};
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6);   // flat ends: an ease in and out
  EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-6);
  c.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
  EXPECT_NEAR(c.Evaluate(0.25f), 0.25f, 1e-6);  // unit tangents: a straight line
  // Outside its keys the curve holds the nearest end value; carrying the line on would give -1 and
  // 2.
  EXPECT_EQ(c.Evaluate(-1), 0);
  EXPECT_EQ(c.Evaluate(2), 1);
}

TEST_F(AnimationTest, ShippedClipsAndControllersLoad) {
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  LogCapture log;
  auto clips = Resources::ListFiles("anim", {".json"});
  // With an empty list the loop below would check nothing and the test would still pass.
  EXPECT_FALSE(clips.empty());
  for (auto& f : clips) EXPECT_TRUE(AnimationClips::Load(f)) << f;
  for (auto& f : Resources::ListFiles("anim/controllers", {".json"})) EXPECT_TRUE(AnimatorControllers::Load(f)) << f;
  // The message is only built when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

}  // namespace
}  // namespace zorbly
