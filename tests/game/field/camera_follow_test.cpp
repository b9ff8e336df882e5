#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/CameraFollow2D.h"
#include "field_test_support.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Display.h"
#include "platform/render/ScreenEffects.h"

namespace zorbly {
namespace {

using fieldtest::FieldTest;

struct ViewCase {
  int w, h;
  float size;
};

TEST(CameraViewSize, FitsWidthOnTallScreensAndHeightOnWideOnes) {
  const ViewCase cases[] = {
      {1080, 2340, 12.5f},           // 750/1080*2340 = 1625 -> 1625/65/2
      {1536, 2048, 1334.f / 130.f},  // wider than 9:16: the reference height
      {750, 1334, 1334.f / 130.f},   // the reference screen itself
      {1000, 2250, 1688.f / 130.f},  // 1687.5 rounds to the even 1688
      {1000, 2254, 1690.f / 130.f},  // 1690.5 rounds to the even 1690, not up
      {0, 0, 1334.f / 130.f},        // no screen yet: the reference screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_FLOAT_EQ(CameraFollow2D::OrthographicSizeFor(c.w, c.h), c.size);
  }
  EXPECT_NEAR(CameraFollow2D::OrthographicSizeFor(1536, 2048), 10.26f, 0.005f);
}

TEST_F(FieldTest, FollowerSizesTheCameraToTheOpenScreenOnCreation) {
  ASSERT_TRUE(Display::OpenHeadless(1080, 2340));
  GameObject* cam = MakeCamera({0, 0, -10});
  cam->AddComponent<CameraFollow2D>();
  Display::Close();
  EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->orthographicSize, 12.5f);
}

// Camera at the origin with borders 2 units above and below; a ball that physics leaves alone.
class FollowTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    cam = MakeCamera({0, 0, -10});
    follow = cam->AddComponent<CameraFollow2D>();
    GameObject* up = scene->CreateGameObject("Upper", cam->transform);
    up->transform->SetLocalPosition({0, 2, 0});
    GameObject* down = scene->CreateGameObject("Lower", cam->transform);
    down->transform->SetLocalPosition({0, -2, 0});
    follow->upperBorder = up->transform;
    follow->lowwerBorder = down->transform;
    follow->animCurve = AnimationCurve::Linear(0, 0, 1, 1);
    GameObject* b = scene->CreateGameObject("Ball");
    body = b->AddComponent<Rigidbody2D>();
    body->simulated = false;
    body->gravityScale = 0;
    ball = b->transform;
  }
  float CamY() const { return cam->transform->position().y; }
  GameObject* cam = nullptr;
  CameraFollow2D* follow = nullptr;
  Rigidbody2D* body = nullptr;
  Transform* ball = nullptr;
};

TEST_F(FollowTest, BallInsideTheDeadZoneAtRestDoesNotMoveTheCamera) {
  // Even a curve that does not start at 0 leaves a camera at rest alone.
  follow->animCurve = AnimationCurve::Linear(0, 0.5f, 1, 1);
  follow->AttachTarget(body, {0, 0, -10});
  ball->SetLocalPosition({0, 1.5f, 0});
  Frames(10);
  EXPECT_EQ(cam->transform->position(), (Vector3{0, 0, -10}));
  EXPECT_EQ(follow->currentPercentage, 0);
}

TEST_F(FollowTest, BallTwoUnitsBelowPullsTheCameraDownWithGrowingFactor) {
  follow->AttachTarget(body, {0, 0, -10});
  ball->SetLocalPosition({0, -4, 0});
  Frames(1);
  EXPECT_NEAR(CamY(), -2 * 0.1f, 1e-5f);  // 2 x animCurve(0.1)
  EXPECT_NEAR(follow->nextYPosition, -2, 1e-5f);
  Frames(1);
  // The updated distance (1.8) with the factor at 0.2.
  EXPECT_NEAR(follow->nextYPosition, -1.8f, 1e-5f);
  EXPECT_NEAR(CamY(), -0.2f - 1.8f * 0.2f, 1e-5f);
  EXPECT_NEAR(follow->currentPercentage, 0.2f, 1e-6f);

  // Keeps closing in until the lower border reaches the ball, then stops there (at equality
  // the distance left is 0, so the camera holds still).
  Frames(60);
  float lower = follow->lowwerBorder->position().y;
  EXPECT_NEAR(lower, -4.f, 1e-4f);
  EXPECT_GT(follow->upperBorder->position().y, -4.f);
  EXPECT_NEAR(follow->nextYPosition, 0, 1e-4f);
  float settled = CamY();
  Frames(5);
  EXPECT_EQ(CamY(), settled);
  EXPECT_EQ(cam->transform->position().x, 0);
  EXPECT_EQ(cam->transform->position().z, -10);
}

TEST_F(FollowTest, BallAboveMovesCameraUpAndDetachStopsFollowing) {
  follow->AttachTarget(body, {0, 5, -10});
  ball->SetLocalPosition({0, 10, 0});  // 3 above the upper border at 7
  Frames(1);
  EXPECT_NEAR(CamY(), 5 + 3 * 0.1f, 1e-5f);
  follow->DetachTarget({0, 0, -10});
  Frames(5);
  EXPECT_EQ(cam->transform->position(), (Vector3{0, 0, -10}));
  // A new ball starts from rest: no easing is left over from the previous one.
  EXPECT_EQ(follow->currentPercentage, 0);
  ball->SetLocalPosition({0, 1, 0});
  follow->AttachTarget(body, {0, 0, -10});
  Frames(3);
  EXPECT_EQ(CamY(), 0);
}

class BlurTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    cam = MakeCamera({0, 0, -10});
    follow = cam->AddComponent<CameraFollow2D>();
    follow->blurStartTime = 1;
    follow->blurCloseTime = 1;
    follow->blurMaxValue = 0.8f;
    Frames(1);
  }
  GameObject* cam = nullptr;
  CameraFollow2D* follow = nullptr;
};

TEST_F(BlurTest, FadeInReachesTheMaximumAfterOneSecond) {
  follow->StartBlur();
  EXPECT_TRUE(follow->blurFadingIn());
  Frames(29);
  EXPECT_NEAR(ScreenEffects::blurAmount(), 0.4f, 0.02f);
  Frames(32);
  EXPECT_FALSE(follow->blurFadingIn());
  EXPECT_FLOAT_EQ(ScreenEffects::blurAmount(), 0.8f);
  EXPECT_FLOAT_EQ(follow->currentTime, 1);
}

TEST_F(BlurTest, StopBlurDuringFadeInRunsBothToTheirEndsAndFadesOut) {
  follow->StartBlur();
  Frames(30);
  follow->StopBlur();
  EXPECT_TRUE(follow->blurFadingIn());
  EXPECT_TRUE(follow->blurFadingOut());
  std::vector<float> amounts;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    amounts.push_back(ScreenEffects::blurAmount());
  }
  // The fade-in ran out its second, but never pushed the blur back up.
  EXPECT_FALSE(follow->blurFadingIn());
  EXPECT_TRUE(follow->blurFadingOut());
  for (size_t i = 1; i < amounts.size(); ++i) EXPECT_LE(amounts[i], amounts[i - 1]) << i;
  EXPECT_GT(ScreenEffects::blurAmount(), 0.f);
  // The fade-out keeps its own full second (a shared clock would have ended it early).
  Frames(15);
  EXPECT_TRUE(follow->blurFadingOut());
  Frames(10);
  EXPECT_FALSE(follow->blurFadingOut());
  EXPECT_EQ(ScreenEffects::blurAmount(), 0.f);
  EXPECT_FALSE(follow->blur.enabled);
}

TEST_F(BlurTest, StartBlurDuringFadeOutKeepsTheBlurOn) {
  follow->StartBlur();
  Frames(70);
  follow->StopBlur();
  Frames(10);
  follow->StartBlur();
  EXPECT_FALSE(follow->blurFadingOut());
  Frames(120);
  EXPECT_TRUE(follow->blur.enabled);
  EXPECT_FLOAT_EQ(ScreenEffects::blurAmount(), 0.8f);
}

TEST_F(BlurTest, ShortFadesStillReachTheirEnds) {
  follow->blurStartTime = 0.5f;
  follow->blurCloseTime = 0.25f;
  follow->StartBlur();
  Frames(31);
  EXPECT_FLOAT_EQ(ScreenEffects::blurAmount(), 0.8f);
  follow->StopBlur();
  Frames(7);
  EXPECT_GT(ScreenEffects::blurAmount(), 0.f);
  Frames(10);
  EXPECT_EQ(ScreenEffects::blurAmount(), 0.f);
}

}  // namespace
}  // namespace zorbly
