#pragma once
// The device's calendar clock as the game sees it: UTC seconds since 1970-01-01.
//
//   Now() = start + elapsed + offset
//
// `start` is the wall time when the clock was started (or a fixed epoch for seeded runs);
// `elapsed` is the monotonic time since then: frames / 60 in frame mode (headless, so runs
// repeat), the steady clock in wall mode (windowed); `offset` is what Advance added (the
// automation script's `clock SECONDS`). Before Start the clock reads the wall time in wall
// mode. The tamper-resistant clock (TrustedClock.h) reads only this clock's monotonic part
// after its start, so moving this clock by hand does not move it.
#include <cstdint>

namespace zorbly::DeviceClock {

enum class Mode { Wall, Frames };

// 2026-01-01T00:00:00Z, where seeded headless runs start.
inline constexpr double kFixedEpoch = 1767225600.0;

// Restarts the clock at `startUtc` (seconds since the epoch); frame mode counts
// Time::frameCount from now on.
void Start(double startUtc, Mode mode);
// The system's wall time, UTC seconds since the epoch.
double WallNow();

double Now();
// Whole seconds, for stores that keep integers.
int64_t NowSeconds();

// Moves the clock by `seconds` (may be negative: a player setting the device clock back).
void Advance(double seconds);
double offset();
Mode mode();

// Wall mode, started now, no offset (tests).
void Reset();

}  // namespace zorbly::DeviceClock
