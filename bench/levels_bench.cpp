// Cost of the course: instantiating each layer template (placing, waking and skinning a copy),
// and one streaming step of a ball falling through an endless course.
// Target: under 50 us per layer (median of the repetitions).
//
// Uses the shipped template list (the LevelLoader prefab under assets/prefabs/world, skinned
// with the first shipped environment skin) when it loads, else the small fixture list of the
// level tests (also when ZORBLY_BENCH_FIXTURES is set).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/LevelLoader.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace {

using namespace zorbly;

std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
  return Sprite::Create(name, Texture::FromPixels(name, 1, 1, {255, 255, 255, 255}));
}

bool gShipped = false;

// A scene holding a loader with the template list, a skin and a ball.
struct Course {
  Course() {
    Log::SetEnabled(false);
    Log::SetQuiet(true);
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    auto s = std::make_unique<Scene>("bench");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    if (gShipped) {
      Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
      if (GameObject* prefab = LoadPrefab("prefabs/world/LevelLoader"))
        loader = scene->Instantiate(*prefab)->GetComponent<LevelLoader>();
      if (GameObject* skins = LoadPrefab("prefabs/world/EnvironmentSkins")) {
        GameObject* copy = scene->Instantiate(*skins);
        skin = copy->GetComponentInChildren<EnvironmentSkin>(true);
      }
    } else {
      Resources::SetRoot(ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures");
      Sprites::Clear();
      for (const char* n : {"fx_wall", "fx_panel", "fx_odd"}) Sprites::Register(MakeSprite(n));
      if (LoadSceneAsset(*scene, "loader")) loader = scene->FindObjectOfType<LevelLoader>();
      skin = scene->CreateGameObject("Skin")->AddComponent<EnvironmentSkin>();
      skin->sprites = {MakeSprite("fx_wall"), MakeSprite("fx_panel"), MakeSprite("fx_odd")};
    }
    ok = loader != nullptr && !loader->Layers.empty();
    if (!ok) return;
    loader->currentSkin = skin;
    ball = scene->CreateGameObject("Ball")->transform;
    loader->target = ball;
  }
  ~Course() {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
  }
  Scene* scene = nullptr;
  LevelLoader* loader = nullptr;
  EnvironmentSkin* skin = nullptr;
  Transform* ball = nullptr;
  bool ok = false;
};

void BM_InstantiateLayer(benchmark::State& state, int index) {
  Course c;
  if (!c.ok) {
    state.SkipWithError("the template list does not load");
    return;
  }
  c.loader->LoadLevel(std::make_shared<LevelData>("bench", std::vector<int>{}), true, 0, true);
  for (auto _ : state) {
    c.loader->CreateLayer(index);
    if (c.loader->instantiatedObjects.size() >= 32) {
      state.PauseTiming();
      for (auto& l : c.loader->instantiatedObjects)
        if (l) c.scene->DestroyImmediate(l->gameObject);
      c.loader->instantiatedObjects.clear();
      c.loader->bottomPosition = 0;
      // A physics step, as every game frame has: Box2D only forgets the proxies of destroyed
      // bodies in a step, and without one each later destruction searches a growing list.
      Physics2D::Simulate(1.0f / 60.0f);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// One step: the ball moves 0.3 units, the loader creates and destroys as needed, and the
// destroyed layers are freed, as at the end of a frame. The course draws from every template.
void BM_StreamingStep(benchmark::State& state) {
  Course c;
  if (!c.ok) {
    state.SkipWithError("the template list does not load");
    return;
  }
  Random::Seed(5);
  std::vector<int> pool;
  for (size_t i = 1; i <= c.loader->Layers.size(); ++i) pool.push_back(static_cast<int>(i));
  c.loader->LoadLevel(std::make_shared<LevelData>("soak", std::vector<LayerStruct>{{{1}}, {pool}}), true, 0, true);
  float y = 0;
  for (auto _ : state) {
    y -= 0.3f;
    c.ball->SetPosition(Vector3(0, y, 0));
    c.loader->CheckLayersToInstantiate();
    c.scene->FlushDestroyed();
    state.PauseTiming();
    Physics2D::Simulate(1.0f / 60.0f);  // the rest of the frame, as in the game
    state.ResumeTiming();
  }
  state.counters["live_layers"] = static_cast<double>(c.loader->instantiatedObjects.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Which template list is there decides what is measured.
  size_t templates = 0;
  std::vector<std::string> names;
  if (!std::getenv("ZORBLY_BENCH_FIXTURES")) {
    gShipped = true;
    Course probe;
    if (!probe.ok) {
      gShipped = false;
    }
  }
  {
    Course probe;
    if (probe.ok) {
      templates = probe.loader->Layers.size();
      for (auto& l : probe.loader->Layers) names.push_back(l ? l->gameObject->name : std::string("missing"));
    }
  }
  std::fprintf(stderr, "levels_bench: %s template list, %zu templates\n", gShipped ? "shipped" : "fixture", templates);
  for (size_t i = 0; i < templates; ++i) {
    std::string name = "BM_InstantiateLayer/" + std::to_string(i + 1) + "/" + names[i];
    benchmark::RegisterBenchmark(name.c_str(), BM_InstantiateLayer, static_cast<int>(i))
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RegisterBenchmark("BM_StreamingStep", BM_StreamingStep)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
