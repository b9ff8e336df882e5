/*
 * Gives each animation test a fresh engine and scene, with loaded clips and controllers cleared
 * and resources read from the fixtures folder, so that tests can step whole frames and compare
 * poses.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/io/Resources.h"
#include "platform/render/ColorTarget.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace zorbly::animtest {

// Stands in for a sprite: anything with a tint.
struct Tint : Component, ColorTarget {
  Color c = Color::white();
  Color GetColor() const override { return c; }
  void SetColor(Color x) override { c = x; }
};

// EXPECT rather than ASSERT, which only fits functions returning void: a refused clip records a
// failure and null comes back.
inline AnimationClipPtr Clip(const char* json) {
  std::string err;
  auto c = ParseAnimationClipText(json, "test", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

struct AnimScene : ::testing::Test {
  Scene* sc = nullptr;
  void SetUp() override {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("t");
    // Read before the move below, which leaves s empty.
    sc = s.get();
    Engine::Instance().SetScene(std::move(s));
    AnimationClips::Clear();
    AnimatorControllers::Clear();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/tests/platform/anim/fixtures");
  }
  void TearDown() override {
    Engine::Instance().Reset();
    AnimationClips::Clear();
    AnimatorControllers::Clear();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
};

}  // namespace zorbly::animtest
