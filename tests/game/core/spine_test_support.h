#pragma once
// Shared fixtures for the game's spine: a fresh scene, a settings store in a temp folder, and
// analytics / app events kept in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../platform/io_test_util.h"
#include "core/EventManager.h"
#include "platform/io/EventLog.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "platform/store/SettingsStore.h"

namespace zorbly::testing {

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    Prefs().Open(dir.Path());
    for (EventLog* l : {&Analytics(), &AppEvents()}) {
      l->SetMemory(true);
      l->Clear();
    }
    Automation::Reset();
    EventManager::Instance().ClearAll();
    NewScene();
  }
  void TearDown() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    Automation::Reset();
    Prefs().Close();
    for (EventLog* l : {&Analytics(), &AppEvents()}) {
      l->Clear();
      l->SetMemory(false);
    }
  }
  // A new launch: the old scene (and its game manager) goes, the store stays.
  void NewScene(int buildIndex = 0) {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("test");
    s->buildIndex = buildIndex;
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  int Count(EventLog& log, const std::string& name) const {
    int n = 0;
    for (const auto& r : log.Records()) n += r.name == name;
    return n;
  }

  test::TempDir dir;
  Scene* scene = nullptr;
};

}  // namespace zorbly::testing
