// The engine core's own costs: the frame loop over many live components, and prefab copies.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

// Times a whole engine frame over 1000 updating components and the copying of a 30-object prefab,
// with one small component as the load in both. Registering that component by name lets the
// prefab's JSON create it. Each benchmark resets the shared engine, gives it a new scene and keeps
// a raw pointer to that scene, which the engine then owns.
struct Spinner : Component {
  float angle = 0;
  float speed = 90;
  void Update() override { angle += speed * 0.016f; }
};
// Runs during static initialisation, before main, so the type name is known by the time the prefab
// text is parsed.
const bool kSpinner = RegisterComponent<Spinner>("BenchSpinner", [](FieldList<Spinner>& f) { f.Add("speed", &Spinner::speed); });

void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
  Engine::Instance().Reset();
  auto s = std::make_unique<Scene>("bench");
  Scene* scene = s.get();
  Engine::Instance().SetScene(std::move(s));
  for (int i = 0; i < 1000; ++i) scene->CreateGameObject("o" + std::to_string(i))->AddComponent<Spinner>();
  // One untimed frame, so work done only on the first frame stays out of the figures.
  Engine::Instance().Frame();
  for (auto _ : state) Engine::Instance().Frame();
  Engine::Instance().Reset();
}
BENCHMARK(BM_FrameWith1000UpdatingObjects)->Unit(benchmark::kMicrosecond);

std::string ThirtyObjectPrefab() {
  // A root with 29 descendants, three levels deep, each with a reflected component.
  std::string kids;
  for (int i = 0; i < 7; ++i) {
    std::string grand;
    for (int j = 0; j < 3; ++j)
      grand += std::string(j ? "," : "") + R"({"name": "g)" + std::to_string(j) +
               R"(", "components": [{"type": "BenchSpinner", "speed": 3}]})";
    kids += std::string(i ? "," : "") + R"({"name": "k)" + std::to_string(i) +
            R"(", "transform": {"position": [1, 2, 0]}, "components": [{"type": "BenchSpinner"}], "children": [)" + grand + "]}";
  }
  // 7 children with 3 each make 28 objects; this one and the root bring the tree to 30.
  std::string extra = R"(,{"name": "e0"})";
  return R"({"name": "Layer", "components": [{"type": "BenchSpinner"}], "children": [)" + kids + extra + "]}";
}

void BM_Instantiate30ObjectPrefab(benchmark::State& state) {
  Engine::Instance().Reset();
  auto s = std::make_unique<Scene>("bench");
  Scene* scene = s.get();
  Engine::Instance().SetScene(std::move(s));
  GameObject* original = LoadPrefabText("bench/layer30", ThirtyObjectPrefab());
  if (!original) {
    state.SkipWithError("prefab did not load");
    return;
  }
  int count = 0;
  original->VisitTree([&](const GameObject&) { return ++count, true; });
  state.counters["objects"] = count;
  for (auto _ : state) {
    GameObject* g = scene->Instantiate(*original);
    benchmark::DoNotOptimize(g);
    // Removing the copy is untimed, and keeps the scene from growing with every iteration.
    state.PauseTiming();
    scene->DestroyImmediate(g);
    state.ResumeTiming();
  }
  ClearPrefabCache();
  Engine::Instance().Reset();
}
BENCHMARK(BM_Instantiate30ObjectPrefab)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbly

BENCHMARK_MAIN();
