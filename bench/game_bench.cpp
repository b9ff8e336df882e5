// The game's own frames on the main endless course, played by the built-in player: the whole
// program is started as `zorbly --headless --autoplay` would start it.
//   BM_GameFrame      one frame without drawing (the game's logic, physics, UI and audio;
//                     the built-in player's own planning is left out of the timing),
//                     with the median, the 99th percentile and the physics step's share;
//                     the player's own step is timed apart (player_mean_us, player_p99_us);
//   BM_RenderedFrame  drawing one frame of that game at 750 x 1334 with the software renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "menus/UIManager.h"
#include "core/GameEnums.h"
#include "platform/io/Log.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Display.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace zorbly {
namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  return v[i];
}

// The built-in player drives the game from outside the timed frame.
Autoplay& Player() {
  static Autoplay player;
  return player;
}

// One frame of the game with the player's taps, timing the game's own frame and, apart, the
// player's step before it.
bool GameFrame(double* micros = nullptr, double* playerMicros = nullptr) {
  auto p0 = Clock::now();
  Player().Step();
  auto t0 = Clock::now();
  if (playerMicros) *playerMicros = Micros(t0 - p0);
  Engine::Instance().Frame();
  if (micros) *micros = Micros(Clock::now() - t0);
  return !Engine::Instance().quitRequested();
}

// Starts the game headless with the built-in player and runs it until a run is under way.
bool StartGame(const std::string& dataDir) {
  std::filesystem::remove_all(dataDir);
  std::string assets = ZORBLY_SOURCE_DIR "/assets";
  std::vector<std::string> args = {"zorbly", "--headless", "--seed", "9", "--seconds", "100000",
                                   "--data-dir", dataDir, "--assets", assets};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  if (StartApp(static_cast<int>(argv.size()), argv.data()) != -1) return false;
  for (int i = 0; i < 3000; ++i) {
    if (!GameFrame()) return false;
    UIManager* ui = UIManager::Instance();
    if (ui && ui->currentPageIndex == static_cast<int>(MenuPages::InGamePage) && i > 60) return true;
  }
  return false;
}

void BM_GameFrame(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "zorbly-bench-game").string();
  if (!StartGame(dir)) {
    state.SkipWithError("the game did not reach a run");
    FinishApp();
    return;
  }
  Display::DetachFromEngine();  // logic only; the next benchmark measures drawing
  // Time the physics step inside each frame: the world is stepped here instead of by the loop.
  Physics2D::autoSimulation = false;
  Clock::duration physics{};
  int hook = Engine::Instance().AddHook(EnginePhase::PhysicsStep, [&physics] {
    auto t0 = Clock::now();
    Physics2D::Simulate(Time::fixedDeltaTime);
    physics += Clock::now() - t0;
  });
  std::vector<double> frames, physicsPerFrame, player;
  frames.reserve(200000);
  physicsPerFrame.reserve(200000);
  player.reserve(200000);
  for (auto _ : state) {
    physics = {};
    double us = 0, playerUs = 0;
    if (!GameFrame(&us, &playerUs)) {
      state.SkipWithError("the game stopped");
      break;
    }
    frames.push_back(us);
    physicsPerFrame.push_back(Micros(physics));
    player.push_back(playerUs);
  }
  Engine::Instance().RemoveHook(hook);
  Physics2D::autoSimulation = true;
  double total = 0, phys = 0;
  for (double f : frames) total += f;
  for (double p : physicsPerFrame) phys += p;
  state.counters["median_us"] = Percentile(frames, 0.5);
  state.counters["p99_us"] = Percentile(frames, 0.99);
  state.counters["physics_share_pct"] = total > 0 ? 100.0 * phys / total : 0;
  double planning = 0;
  for (double p : player) planning += p;
  state.counters["player_mean_us"] = player.empty() ? 0 : planning / static_cast<double>(player.size());
  state.counters["player_p99_us"] = Percentile(player, 0.99);
  FinishApp();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_RenderedFrame(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "zorbly-bench-render").string();
  if (!StartGame(dir)) {
    state.SkipWithError("the game did not reach a run");
    FinishApp();
    return;
  }
  Display::DetachFromEngine();
  std::vector<double> draws;
  for (auto _ : state) {
    state.PauseTiming();
    bool on = GameFrame();  // the game moves on between draws, as it does when played
    state.ResumeTiming();
    if (!on) {
      state.SkipWithError("the game stopped");
      break;
    }
    auto t0 = Clock::now();
    Display::RenderFrame();
    draws.push_back(Micros(Clock::now() - t0));
  }
  state.counters["median_us"] = Percentile(draws, 0.5);
  state.counters["p99_us"] = Percentile(draws, 0.99);
  FinishApp();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace
}  // namespace zorbly

int main(int argc, char** argv) {
  zorbly::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
