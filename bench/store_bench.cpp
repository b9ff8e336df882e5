// Cost of the settings store's calls as the game makes them: a durable set (one committed,
// fsynced transaction), a read from the in-memory mirror, and a 2 KB JSON list saved as text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/store/SettingsStore.h"

namespace {

using zorbly::SettingsStore;

// A store in a fresh folder under TMPDIR (or /tmp); the folder goes when the benchmark ends.
struct BenchStore {
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbly-bench-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) dir = made;
    opened = !dir.empty() && store.Open(dir);
  }
  ~BenchStore() {
    store.Close();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  SettingsStore store;
  bool opened = false;
};

void BM_SetIntDurable(benchmark::State& state) {
  BenchStore b;
  if (!b.opened) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  int value = 0;
  for (auto _ : state) b.store.SetInt("Coins", value++);
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  BenchStore b;
  if (!b.opened) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  // A profile-sized store, so the look-up is not into a one-entry map.
  for (int i = 0; i < 300; ++i) b.store.SetInt("Key" + std::to_string(i), i);
  b.store.SetInt("Coins", 120);
  for (auto _ : state) benchmark::DoNotOptimize(b.store.GetInt("Coins"));
}
BENCHMARK(BM_GetInt);

std::string JsonListText(size_t bytes, int start) {
  std::string text = "[";
  for (int i = start; text.size() < bytes - 8; ++i) {
    if (text.size() > 1) text += ",";
    text += std::to_string(i);
  }
  return text + "]";
}

void BM_SetString2KBJsonList(benchmark::State& state) {
  BenchStore b;
  if (!b.opened) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  const std::string texts[2] = {JsonListText(2048, 0), JsonListText(2048, 1)};
  int n = 0;
  for (auto _ : state) b.store.SetString("UnlockedLevels", texts[n++ & 1]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts[0].size()));
}
BENCHMARK(BM_SetString2KBJsonList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
