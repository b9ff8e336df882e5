// Cost of the course: instantiating one layer from a template (placing, waking and skinning a
// copy), and one streaming step of a ball falling through an endless course.
// Target: under 50 us per layer (median).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/LevelLoader.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace {

using namespace zorbly;

std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
  return Sprite::Create(name, Texture::FromPixels(name, 1, 1, {255, 255, 255, 255}));
}

// The fixture course: twelve templates (plain, with a child, and skinned with three sprites).
struct Course {
  Course() {
    Log::SetEnabled(false);
    Engine::Instance().Reset();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/tests/game/levels/fixtures");
    ClearPrefabCache();
    Sprites::Clear();
    for (const char* n : {"fx_wall", "fx_panel", "fx_odd"}) Sprites::Register(MakeSprite(n));
    auto s = std::make_unique<Scene>("bench");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    ok = LoadSceneAsset(*scene, "loader");
    loader = ok ? scene->FindObjectOfType<LevelLoader>() : nullptr;
    ok = loader != nullptr;
    if (!ok) return;
    skin = scene->CreateGameObject("Skin")->AddComponent<EnvironmentSkin>();
    skin->sprites = {MakeSprite("fx_wall"), MakeSprite("fx_panel"), MakeSprite("fx_odd")};
    loader->currentSkin = skin;
    ball = scene->CreateGameObject("Ball")->transform;
    loader->target = ball;
  }
  ~Course() {
    Engine::Instance().Reset();
    ClearPrefabCache();
  }
  Scene* scene = nullptr;
  LevelLoader* loader = nullptr;
  EnvironmentSkin* skin = nullptr;
  Transform* ball = nullptr;
  bool ok = false;
};

// Template index 0 is a bare layer, 1 has a child, 4 is skinned (three sprite renderers).
void BM_InstantiateLayer(benchmark::State& state) {
  Course c;
  if (!c.ok) {
    state.SkipWithError("the fixture course does not load");
    return;
  }
  const int index = static_cast<int>(state.range(0));
  c.loader->LoadLevel(std::make_shared<LevelData>("bench", std::vector<int>{}), true, 0, true);
  for (auto _ : state) {
    c.loader->CreateLayer(index);
    if (c.loader->instantiatedObjects.size() >= 64) {
      state.PauseTiming();
      for (auto& l : c.loader->instantiatedObjects) c.scene->DestroyImmediate(l->gameObject);
      c.loader->instantiatedObjects.clear();
      c.loader->bottomPosition = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateLayer)->Arg(0)->Arg(1)->Arg(4)->Repetitions(5)->ReportAggregatesOnly(true);

// One step: the ball moves 0.3 units, the loader creates and destroys as needed, and the
// destroyed layers are freed, as at the end of a frame.
void BM_StreamingStep(benchmark::State& state) {
  Course c;
  if (!c.ok) {
    state.SkipWithError("the fixture course does not load");
    return;
  }
  Random::Seed(5);
  c.loader->LoadLevel("endless_soak", true, 0, true);
  float y = 0;
  for (auto _ : state) {
    y -= 0.3f;
    c.ball->SetPosition(Vector3(0, y, 0));
    c.loader->CheckLayersToInstantiate();
    c.scene->FlushDestroyed();
  }
  state.counters["live_layers"] = static_cast<double>(c.loader->instantiatedObjects.size());
}
BENCHMARK(BM_StreamingStep)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
