/*
 * Computes the game's clock as a start time plus elapsed time plus a manual offset. Start records
 * both the steady clock and the frame count, and Now measures from whichever the mode selects.
 */
#include "platform/services/DeviceClock.h"

#include <chrono>
#include <cmath>

#include "platform/time/Time.h"

namespace zorbly::DeviceClock {
namespace {

double SteadySeconds() {
  using namespace std::chrono;
  // Used for differences only, as it does not follow changes to the system's calendar time.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct State {
  Mode mode = Mode::Wall;
  double start = WallNow();
  double steadyAtStart = SteadySeconds();
  long long frameAtStart = 0;
  double offset = 0;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

double WallNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Start(double startUtc, Mode mode) {
  State& s = S();
  s.mode = mode;
  // A NaN or infinite start falls back to the wall time, since it would spoil each later reading.
  s.start = std::isfinite(startUtc) ? startUtc : WallNow();
  s.steadyAtStart = SteadySeconds();
  s.frameAtStart = Time::frameCount;
  s.offset = 0;
}

double Now() {
  const State& s = S();
  // At 60 frames per second, 90 frames after Start add 1.5 seconds.
  double elapsed = s.mode == Mode::Frames ? static_cast<double>(Time::frameCount - s.frameAtStart) / 60.0
                                          : SteadySeconds() - s.steadyAtStart;
  return s.start + elapsed + s.offset;
}

// Floor rounds towards the past on both sides of zero: -0.5 becomes -1, where a plain cast would
// give 0.
int64_t NowSeconds() { return static_cast<int64_t>(std::floor(Now())); }

void Advance(double seconds) {
  if (std::isfinite(seconds)) S().offset += seconds;
}

double offset() { return S().offset; }
Mode mode() { return S().mode; }

void Reset() { S() = State{}; }

}  // namespace zorbly::DeviceClock
