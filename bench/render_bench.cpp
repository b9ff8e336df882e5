// One rendered frame at 750x1334 on the software renderer: a gradient backdrop, 200 sprites
// (a tenth of them rotated), a trail, a particle burst and 20 text labels drawn by an overlay pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenEffects.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace zorbly {
namespace {

// Times Display::RenderFrame on a fixed scene, once plain and once blurred. The constructor resets
// the engine, opens a headless display, fills a scene and runs 20 engine frames to build up the
// trail. The timed loops only draw and do not advance the engine, so the objects stay where set-up
// left them. The overlay pass and the screen effects are set through static calls, not through the
// scene, and are undone separately.
struct Fixture {
  Scene* scene = nullptr;
  int pass = 0;
  Fixture() {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("bench");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    Display::OpenHeadless(750, 1334);
    GameObject* cam = scene->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->orthographicSize = 5;

    auto* back = scene->CreateGameObject("Backdrop")->AddComponent<GradientQuad>();
    back->size = {6, 10};
    back->SetVertical({0.55f, 0.8f, 1, 1}, {0.95f, 0.97f, 1, 1});
    back->sortingOrder = -100;

    const SpriteShape shapes[] = {SpriteShape::Circle, SpriteShape::RoundedRect, SpriteShape::Star, SpriteShape::Ring};
    std::shared_ptr<Sprite> sprites[4];
    for (int i = 0; i < 4; ++i) {
      SpriteRecipe r;
      r.name = "bench_" + std::to_string(i);
      r.shape = shapes[i];
      r.width = r.height = 128;
      r.fill = {1, 0.6f, 0.1f, 1};
      r.outline = {0.2f, 0.2f, 0.3f, 1};
      r.outlineWidth = 6;
      sprites[i] = Sprites::Bake(r);
    }
    for (int i = 0; i < 200; ++i) {
      GameObject* g = scene->CreateGameObject("S" + std::to_string(i));
      // Ten columns by twenty rows: i = 199 is column 9, row 19, at x = 2.45 and y = 4.43.
      g->transform->SetLocalPosition({-2.5f + (i % 10) * 0.55f, -4.5f + (i / 10) * 0.47f, 0});
      float scale = 0.3f + 0.05f * (i % 7);
      g->transform->SetLocalScale({scale, scale, 1});
      // Only the first column is turned, by 150 degrees more per row: i = 10 gives 150, i = 20
      // gives 300.
      if (i % 10 == 0) g->transform->SetLocalRotation(15.f * i);
      auto* r = g->AddComponent<SpriteRenderer>();
      r->sprite = sprites[i % 4];
      r->sortingOrder = i % 3;
      if (i % 5 == 0) r->color = {1, 1, 1, 0.7f};
    }
    GameObject* ball = scene->CreateGameObject("Ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 0.4f;
    auto* ps = scene->CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->startLifetime = MinMax(5, 6);
    // Comes before the frames below, so the burst ages through them as well.
    ps->Emit(40);
    for (int i = 0; i < 20; ++i) {  // move the ball so the trail has points
      ball->transform->SetLocalPosition({-2 + 0.2f * i, std::sin(i * 0.3f) * 2, 0});
      Engine::Instance().Frame();
    }
    pass = Renderer::AddOverlayPass(0, [] {
      TextStyle st;
      st.size = 36;
      st.shadow = true;
      for (int i = 0; i < 20; ++i) {
        st.bold = i % 2 == 0;
        // Two columns at x = 40 and 380; y runs from 100 to 1240, so the last label ends at 1290,
        // within the 1334-pixel height.
        Renderer::DrawText("Label " + std::to_string(i), {40.f + (i % 2) * 340, 100.f + i * 60, 320, 50}, st);
      }
    });
  }
  ~Fixture() {
    // The library may call a benchmark function several times to choose an iteration count,
    // building a fixture each time; a pass left behind would draw its labels again in the next
    // one.
    Renderer::RemoveOverlayPass(pass);
    Display::Close();
    Engine::Instance().Reset();
  }
};

void BM_RenderFrame(benchmark::State& state) {
  Fixture f;
  ScreenEffects::Reset();
  for (auto _ : state) Display::RenderFrame();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFrameBlurred(benchmark::State& state) {
  Fixture f;
  ScreenEffects::SetBlur(true);
  for (auto _ : state) Display::RenderFrame();
  // Blur left on would carry over to whatever is rendered next in this process.
  ScreenEffects::Reset();
}
BENCHMARK(BM_RenderFrameBlurred)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorbly

BENCHMARK_MAIN();
