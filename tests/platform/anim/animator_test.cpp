/*
 * Runs an Animator through controllers loaded from fixtures, scene data and inline JSON, and
 * checks which state it is in and what pose that state gives. A controller names the states, the
 * clip each one plays, which state follows and which is the default. The tests swap controllers,
 * let states end, switch the component off and on, and feed the parser bad data. Poses are read
 * after counted frames at 60 a second.
 */
#include <gtest/gtest.h>

#include "anim_test_util.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

using animtest::AnimScene;
using AnimatorTest = AnimScene;

TEST_F(AnimatorTest, SwappingTheControllerKeepsTheStateOrFallsBackToTheDefault) {
  // One is loaded by its path and the other by its bare name; both forms have to find the file.
  auto a = AnimatorControllers::Load("anim/controllers/BallA");
  auto b = AnimatorControllers::Load("BallB");
  ASSERT_TRUE(a && b);
  GameObject* ball = sc->CreateGameObject("Ball");
  auto* anim = ball->AddComponent<Animator>();
  anim->SetController(a);
  EXPECT_EQ(anim->GetCurrentStateName(), "Idle");

  Frames(15);  // a quarter into the bob
  EXPECT_NEAR(ball->transform->localPosition().y, 0.5f, 1e-3);

  // B has an Idle too: same state, same place in it, now driven by B's clip.
  anim->runtimeAnimatorController = b;
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.25f, 1e-3);
  // The second 15 frames add to the 15 spent under A: the half turn belongs to a total of 30.
  Frames(15);
  EXPECT_NEAR(ball->transform->localRotation(), 180, 0.1);

  // A's Squash has no match in B: B's default state.
  anim->SetController(a);
  anim->Play("Squash");
  EXPECT_TRUE(anim->IsInState("Squash"));
  anim->SetController(b);
  // No frame runs between the swap and these checks, so both the state and its pose have to be
  // right without one.
  EXPECT_EQ(anim->GetCurrentStateName(), "Spin");
  EXPECT_NEAR(ball->transform->localRotation(), 0, 1e-4);

  LogCapture log;
  // An unknown name is logged and leaves the current state alone.
  anim->Play("Fly");
  EXPECT_TRUE(log.Contains("no state \"Fly\""));
  EXPECT_EQ(anim->GetCurrentStateName(), "Spin");
}

TEST_F(AnimatorTest, AStateThatEndsGoesOnToItsNextState) {
  GameObject* ball = sc->CreateGameObject("Ball");
  auto* anim = ball->AddComponent<Animator>();
  anim->SetController(AnimatorControllers::Load("BallA"));
  anim->speed = 2;
  anim->Play("Squash");  // 0.25 s, so 0.125 s at double speed
  // 3 frames at double speed are 0.1 s of the clip. After 7 it is at 0.233 s, still short of 0.25,
  // and the 8th takes it past the end and on to Idle.
  Frames(3);
  EXPECT_TRUE(anim->IsInState("Squash"));
  EXPECT_NEAR(ball->transform->localScale().y, 0.6f, 1e-3);
  Frames(4);
  EXPECT_TRUE(anim->IsInState("Squash"));
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_FLOAT_EQ(ball->transform->localScale().y, 1);

  // Switched off it stands still; switched on it starts over in the default state.
  anim->Play("Squash");
  anim->SetEnabled(false);
  // Far more than the 8 frames Squash needs to finish, so staying in it shows the clock has
  // stopped.
  Frames(20);
  EXPECT_TRUE(anim->IsInState("Squash"));
  anim->SetEnabled(true);
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorTest, ControllerFromSceneData) {
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*sc, R"({"name": "Ball", "components": [
      {"type": "Animator", "runtimeAnimatorController": {"controller": "anim/controllers/BallB"}}]})",
                            "ball.json", &errors))
      << (errors.empty() ? "" : errors.front());
  auto* anim = sc->Find("/Ball")->GetComponent<Animator>();
  EXPECT_EQ(anim->GetCurrentStateName(), "Spin");
  Frames(30);
  EXPECT_NEAR(sc->Find("/Ball")->transform->localRotation(), 180, 0.1);
}

// The texts are valid JSON, which the ASSERT below confirms, so each refusal comes from the
// controller's own rules.
TEST_F(AnimatorTest, BadControllersAreRefused) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"states": []})", "non-empty"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "twice"},
      {R"({"states": [{"name": "A", "next": "B"}]})", "unknown state \"B\""},
      {R"({"states": [{"name": "A"}], "default": "Z"})", "unknown default"},
      {R"({"states": [{"name": "A", "clip": "anim/Nope"}]})", "does not load"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "Q", "to": "A"}]})", "unknown state \"Q\""},
  };
  LogCapture log;
  for (auto& c : cases) {
    std::string err;
    auto j = ParseJson(c.json);
    ASSERT_TRUE(j) << c.json;
    EXPECT_FALSE(ParseAnimatorController(*j, "bad", &err)) << c.json;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << " -> " << err;
  }
}

}  // namespace
}  // namespace zorbly
