/*
 * Gives each field test an empty scene and clean screen effects, and clears both afterwards.
 * Derived fixtures must call this SetUp first, since `scene` is null before it. Frames then
 * advances the engine one frame at a time.
 */
#pragma once
// A fresh engine and scene per test, with the main camera the field components work on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/ScreenEffects.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace zorbly::fieldtest {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    ScreenEffects::Reset();
    auto s = std::make_unique<Scene>("field");
    scene = s.get();
    // The engine owns the scene from here; `scene` only borrows it until the next Reset.
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override {
    Engine::Instance().Reset();
    ScreenEffects::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  GameObject* MakeCamera(Vector3 at) {
    GameObject* cam = scene->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform->SetLocalPosition(at);
    cam->AddComponent<Camera>();
    return cam;
  }
  Scene* scene = nullptr;
};

}  // namespace zorbly::fieldtest
