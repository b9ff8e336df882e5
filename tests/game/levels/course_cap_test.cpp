// The walls beyond the start of the course stand on the side the course does not grow to.
#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "levels/CourseCap.h"
#include "levels/LevelLoader.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

TEST(CourseCap, FollowsTheDirectionOfTheCourse) {
  Engine::Instance().Reset();
  EventManager::Instance().ClearAll();
  ClearPrefabCache();
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  auto owned = std::make_unique<Scene>("cap");
  Scene* scene = owned.get();
  Engine::Instance().SetScene(std::move(owned));
  GameObject* original = LoadPrefab("prefabs/world/LevelLoader");
  ASSERT_TRUE(original);
  LevelLoader* loader = scene->Instantiate(*original)->GetComponent<LevelLoader>();
  CourseCap* cap = loader->GetComponentInChildren<CourseCap>();
  ASSERT_TRUE(cap);
  Transform* lid = cap->transform()->Find("Lid");
  ASSERT_TRUE(lid);

  struct Case {
    bool topToBottom;
    float capCentre, lidY;
  };
  for (Case c : {Case{true, 12, 24}, Case{false, -12, -24}, Case{true, 12, 24}}) {
    loader->LoadLevel("Level01", c.topToBottom, 0, true);
    Engine::Instance().Frame();
    EXPECT_NEAR(cap->transform()->position().y, c.capCentre, 1e-4) << "topToBottom " << c.topToBottom;
    EXPECT_NEAR(lid->position().y, c.lidY, 1e-3) << "topToBottom " << c.topToBottom;
    // Clearing the course for the next load leaves the cap.
    loader->Clear();
    Engine::Instance().Frame();
    EXPECT_TRUE(cap->gameObject->activeInHierarchy());
  }
  Engine::Instance().Reset();
  ClearPrefabCache();
  Resources::SetRoot("");
}

}  // namespace
}  // namespace zorbly
