#include "platform/services/TrustedClock.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "platform/io/Log.h"
#include "platform/services/DeviceClock.h"

namespace zorbly::TrustedClock {
namespace {

struct State {
  bool started = false;
  double base = 0;             // the clock's reading at Start
  double monotonicAtStart = 0; // DeviceClock's monotonic part at Start
  double elapsed = 0;          // Elapse() so far
  double stored = -1;          // latest time on disk (-1: none)
  std::string path;
  bool failReported = false;
};

State& S() {
  static State s;
  return s;
}

// The device clock without what was added to it by hand: the part only real time moves.
double Monotonic() { return DeviceClock::Now() - DeviceClock::offset(); }

// A stored time: one decimal number of seconds since 1970, nothing else on the line.
bool ReadStored(const std::string& path, double& out, std::string& why) {
  std::ifstream in(path);
  if (!in) return false;  // no file yet: a first launch
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(v) || v < 0 ||
      v > 253402300799.0 /* 9999-12-31 */) {
    why = "'" + text.substr(0, 40) + "' is not a time";
    return false;
  }
  out = v;
  return true;
}

}  // namespace

void Start(const std::string& dataDir) {
  State& s = S();
  s = State{};
  s.started = true;
  s.monotonicAtStart = Monotonic();
  s.base = DeviceClock::Now();
  if (!dataDir.empty()) {
    s.path = (std::filesystem::path(dataDir) / "trusted_clock").string();
    double stored = 0;
    std::string why;
    if (ReadStored(s.path, stored, why)) {
      s.stored = stored;
      if (stored > s.base) s.base = stored;  // the device clock was set back: keep our time
    } else if (!why.empty()) {
      Log::Alert("trusted clock: " + s.path + ": " + why + "; starting from the device clock");
    }
  }
}

double Now() {
  const State& s = S();
  if (!s.started) return DeviceClock::Now();
  return s.base + (Monotonic() - s.monotonicAtStart) + s.elapsed;
}

int64_t NowSeconds() { return static_cast<int64_t>(std::floor(Now())); }

void Elapse(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  S().elapsed += seconds;
  DeviceClock::Advance(seconds);
}

bool Save(double minStep) {
  State& s = S();
  if (!s.started || s.path.empty()) return true;
  const double now = std::floor(Now());
  if (s.stored >= 0 && now < s.stored + minStep) return true;
  if (s.stored >= 0 && now <= s.stored) return true;
  // Written beside and renamed over, so a crash mid-write leaves the old time, not half a number.
  // The temporary file is this process's own: copies of a process (the level prover's saved
  // states) may save at the same moment.
  const std::string tmp = s.path + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::trunc);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f\n", now);
    ok = static_cast<bool>(out << text);
    out.close();
    ok = ok && !out.fail();
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, s.path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    if (!s.failReported) Log::Alert("trusted clock: cannot write " + s.path + "; the latest time stays in memory");
    s.failReported = true;
    return false;
  }
  s.stored = now;
  s.failReported = false;
  return true;
}

bool Stop() {
  const bool ok = Save(0);
  S().path.clear();  // a later run in this process starts its own
  return ok;
}

const std::string& StorePath() { return S().path; }

void Reset() { S() = State{}; }

}  // namespace zorbly::TrustedClock
