/*
 * Gives each UI test a reset engine holding one empty scene on a 750 x 1334 screen. Tests load
 * JSON into that scene, then drive it by hand: the pointer helpers hand an event to Input and run
 * a frame so that it takes effect. Lookups go by scene path and return screen-space results that
 * can be fed back as pointer positions.
 */
#pragma once
// A fresh engine and scene with a known screen size, and pointer helpers, for UI tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace zorbly::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    UI::Reset();
    UI::SetScreenSize(750, 1334);
    auto s = std::make_unique<Scene>("ui");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override {
    Engine::Instance().Reset();
    UI::Reset();
  }
  // A failed ASSERT returns from Load only; the test body carries on. The frame lets the loaded
  // scene update before the test reads it.
  void Load(const std::string& json) {
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadSceneText(*scene, json, "fixture", &errors)) << (errors.empty() ? "" : errors[0]);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  void Down(Vector2 p, int id = 0) {
    Input::PointerDown(id, p);
    Frames(1);
  }
  void Move(Vector2 p, int id = 0) {
    Input::PointerMove(id, p);
    Frames(1);
  }
  void Up(Vector2 p, int id = 0) {
    Input::PointerUp(id, p);
    Frames(1);
  }
  // Takes two frames, so press and release are seen separately.
  void Tap(Vector2 p) {
    Down(p);
    Up(p);
  }
  // Null if the path is missing or the object has another kind of transform; only the missing path
  // is reported here.
  RectTransform* Rt(const std::string& path) {
    GameObject* g = scene->Find(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? dynamic_cast<RectTransform*>(g->transform) : nullptr;
  }
  Vector2 Centre(const std::string& path) {
    RectTransform* rt = Rt(path);
    if (!rt) return {};
    Rect r = rt->GetScreenRect();
    return r.center();
  }
  Scene* scene = nullptr;
};

}  // namespace zorbly::testing
