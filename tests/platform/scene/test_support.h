/*
 * Gives scene tests a clean engine and a way to step it frame by frame. The engine is one shared
 * instance, so it is reset both before and after a test to keep state from leaking into the next
 * one. A separate journal collects strings that tests can search for presence, number and order.
 */
#pragma once
// A fresh engine with an empty active scene for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace zorbly::testing {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("test");
    // The raw pointer is taken before the move, because the unique pointer is empty afterwards.
    // The engine owns the scene, so this pointer must not be used after a reset.
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override { Engine::Instance().Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  Scene* scene = nullptr;
};

// Records call points into a shared journal, "name:Point".
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  bool Has(const std::string& s) const {
    for (auto& l : lines)
      if (l == s) return true;
    return false;
  }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : lines) n += l == s;
    return n;
  }
  long IndexOf(const std::string& s) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return static_cast<long>(i);
    // Absence gives -1, which is lower than a real index, so an order check should also make sure
    // that the entry exists.
    return -1;
  }
};

}  // namespace zorbly::testing
