/*
 * Checks two screen effects frame by frame at 60 frames per second. The flash is started directly,
 * and its image must fade and then hide. The shake starts by call, by the player death event or by
 * its `test` switch, and must stay within its magnitude and put the camera back exactly. The event
 * manager is shared between tests, so the shake fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/EventManager.h"
#include "field/CameraFlash.h"
#include "field/PerlinShake.h"
#include "field_test_support.h"
#include "platform/io/Random.h"
#include "platform/ui/Graphic.h"

namespace zorbly {
namespace {

using fieldtest::FieldTest;

class FlashTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    obj = scene->CreateGameObject("Flash");
    image = obj->AddComponent<Image>();
    flash = obj->AddComponent<CameraFlash>();
    flash->cameraFlash = image;
    flash->currentColor = {1, 0.5f, 0, 0.8f};
    flash->duration = 1;
    obj->SetActive(false);
  }
  GameObject* obj = nullptr;
  Image* image = nullptr;
  CameraFlash* flash = nullptr;
};

TEST_F(FlashTest, AlphaFadesLinearlyAndTheObjectHidesAfterOneSecond) {
  flash->Flash();
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_FLOAT_EQ(image->color.a, 0.8f);
  // The list holds total frame counts, so only the difference is run. At 30 frames the alpha is
  // 0.8 * 0.5 = 0.4.
  int done = 0;
  for (int frames : {15, 30, 45}) {
    Frames(frames - done);
    done = frames;
    SCOPED_TRACE(frames);
    EXPECT_NEAR(image->color.a, 0.8f * (1 - frames / 60.f), 1e-4f);
    EXPECT_EQ(image->color.r, 1);
    EXPECT_EQ(image->color.g, 0.5f);
    EXPECT_TRUE(obj->activeSelf());
  }
  Frames(59 - done);
  EXPECT_TRUE(obj->activeSelf());
  Frames(1);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_NEAR(image->color.a, 0, 1e-4f);
}

TEST_F(FlashTest, ZeroDurationShowsNothing) {
  flash->duration = 0;
  flash->Flash();
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_EQ(image->color.a, 0);
}

class ShakeTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    EventManager::Instance().ClearAll();
    // A fixed seed keeps the shake the same from run to run.
    Random::Seed(11);
    // Away from zero, so a shake that returned to the world origin would fail.
    cam = MakeCamera({0, -60, -10});
    shake = scene->CreateGameObject("Shake")->AddComponent<PerlinShake>();
  }
  void TearDown() override {
    EventManager::Instance().ClearAll();
    FieldTest::TearDown();
  }
  // Steps until the shake ends, checking every frame that it stays near the origin.
  int RunAndCheck(int maxFrames, float& largest) {
    // `maxFrames` keeps a shake that never ends from hanging the test.
    int n = 0;
    while (shake->shaking() && n < maxFrames) {
      Frames(1);
      ++n;
      Vector3 p = cam->transform->position();
      largest = std::max({largest, std::fabs(p.x), std::fabs(p.y + 60)});
      EXPECT_LE(std::fabs(p.x), shake->magnitude);
      EXPECT_LE(std::fabs(p.y + 60), shake->magnitude);
      EXPECT_EQ(p.z, -10);
    }
    return n;
  }
  GameObject* cam = nullptr;
  PerlinShake* shake = nullptr;
};

TEST_F(ShakeTest, StaysWithinMagnitudeAndReturnsExactlyToItsOrigin) {
  Frames(1);
  shake->PlayShake();
  float largest = 0;
  int frames = RunAndCheck(100, largest);
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 31);  // 0.5 s
  EXPECT_GT(largest, 0.01f);  // it did shake
  EXPECT_EQ(cam->transform->position(), (Vector3{0, -60, -10}));
}

TEST_F(ShakeTest, DeathsInARowRestartFromTheFirstOrigin) {
  Frames(1);  // Start: subscribes to the death event
  EventManager::Instance().SendPlayerDeathEvent();
  EXPECT_TRUE(shake->shaking());
  Frames(7);
  EXPECT_NE(cam->transform->position(), (Vector3{0, -60, -10}));
  // The camera is displaced at this moment. If the restart took the current position as its
  // origin, the final check would miss (0, -60, -10).
  EventManager::Instance().SendPlayerDeathEvent();
  Frames(5);
  shake->test = true;  // the inspector switch restarts it too
  float largest = 0;
  int frames = RunAndCheck(100, largest);
  EXPECT_GE(frames, 29);
  EXPECT_EQ(cam->transform->position(), (Vector3{0, -60, -10}));
}

TEST_F(ShakeTest, SwitchedOffMidShakePutsTheCameraBack) {
  shake->PlayShake();
  Frames(5);
  // No frame follows, so switching off has to restore the camera by itself.
  shake->gameObject->SetActive(false);
  EXPECT_EQ(cam->transform->position(), (Vector3{0, -60, -10}));
}

}  // namespace
}  // namespace zorbly
