// A long fall down the shipped main endless course: the live layers stay a small window
// around the ball and the heap does not grow with the distance travelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/EventManager.h"
#include "levels/LevelLoader.h"
#include "platform/io/Memory.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

TEST(StreamingSoak, HundredThousandFramesDownTheMainEndlessCourse) {
  Engine::Instance().Reset();
  EventManager::Instance().ClearAll();
  ClearPrefabCache();
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  auto owned = std::make_unique<Scene>("soak");
  Scene* scene = owned.get();
  Engine::Instance().SetScene(std::move(owned));

  GameObject* original = LoadPrefab("prefabs/world/LevelLoader");
  ASSERT_TRUE(original) << "the shipped template list does not load";
  LevelLoader* loader = scene->Instantiate(*original)->GetComponent<LevelLoader>();
  ASSERT_TRUE(loader);
  Transform* ball = scene->CreateGameObject("Ball")->transform;
  loader->target = ball;
  loader->LoadLevel("MainEndless", true, 0, true);
  ASSERT_FALSE(loader->instantiatedObjects.empty()) << "the main endless course placed no layer";

  // About the speed of a falling ball held back by taps: 7.2 units a second.
  const float step = -0.12f;
  const int frames = 100000, settle = 10000;
  size_t most = 0, heapAfterSettle = 0;
  for (int i = 1; i <= frames; ++i) {
    Vector3 p = ball->position();
    ball->SetPosition({p.x, p.y + step, p.z});
    Engine::Instance().Frame();
    most = std::max(most, loader->instantiatedObjects.size());
    if (i == settle) heapAfterSettle = Memory::HeapBytesInUse();
  }
  size_t heapAtEnd = Memory::HeapBytesInUse();
  std::printf("soak: %d frames, fell %.0f units, %d layers created, at most %zu live; heap %zu -> %zu bytes\n", frames,
              -step * frames, loader->layerCount, most, heapAfterSettle, heapAtEnd);

  // The ball kept finding course under it the whole way.
  EXPECT_LT(loader->bottomPosition, ball->position().y);
  EXPECT_GT(loader->layerCount, 100);
  // A window of layers: the ones ahead of the ball and the few behind it.
  EXPECT_LE(most, 12u);
  EXPECT_LE(heapAtEnd, heapAfterSettle + heapAfterSettle / 20) << "the heap grew by more than 5 %";

  Engine::Instance().Reset();
  ClearPrefabCache();
  Resources::SetRoot("");
}

}  // namespace
}  // namespace zorbly
