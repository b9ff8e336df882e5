#include "platform/io/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorbly::Log {
namespace {

struct State {
  std::recursive_mutex mutex;
  std::vector<std::pair<int, std::shared_ptr<Sink>>> sinks;
  int nextId = 1;
};

State& GetState() {
  // Leaked on purpose: static destructors elsewhere may still log at exit.
  static State* state = new State();
  return *state;
}

std::atomic<bool> enabled{false};
std::atomic<bool> forced{false};
std::atomic<bool> quiet{false};

void WriteStderr(const char* prefix, std::string_view message) {
  // One fwrite per line so lines from different threads do not interleave.
  std::string line;
  line.reserve(message.size() + 10);
  line.append(prefix).append(message).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void Emit(bool isError, bool forceStderr, std::string_view message) {
  State& state = GetState();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  if (!quiet.load(std::memory_order_relaxed) && (forceStderr || enabled.load(std::memory_order_relaxed))) {
    WriteStderr(isError ? "[error] " : "[info] ", message);
  }
  // A snapshot, so a sink that adds or removes sinks does not upset the loop.
  auto snapshot = state.sinks;
  for (auto& entry : snapshot) {
    try {
      (*entry.second)(isError, message);
    } catch (...) {
      // A broken sink must not take the caller down with it.
    }
  }
}

}  // namespace

void SetQuiet(bool on) { quiet.store(on, std::memory_order_relaxed); }

void Info(std::string_view message) { Emit(false, false, message); }
void Error(std::string_view message) { Emit(true, false, message); }
void Alert(std::string_view message) { Emit(true, true, message); }

void SetEnabled(bool on) { enabled.store(on || forced.load(std::memory_order_relaxed), std::memory_order_relaxed); }
void ForceEnabled(bool on) {
  forced.store(on, std::memory_order_relaxed);
  if (on) enabled.store(true, std::memory_order_relaxed);
}
bool Enabled() { return enabled.load(std::memory_order_relaxed); }

int AddSink(Sink sink) {
  if (!sink) return 0;
  State& state = GetState();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  int id = state.nextId++;
  state.sinks.emplace_back(id, std::make_shared<Sink>(std::move(sink)));
  return id;
}

void RemoveSink(int id) {
  State& state = GetState();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  for (auto it = state.sinks.begin(); it != state.sinks.end(); ++it) {
    if (it->first == id) {
      state.sinks.erase(it);
      return;
    }
  }
}

}  // namespace zorbly::Log
