#pragma once
// A clock the player cannot wind: the gift timers and other waits read it so that changing the
// device's date neither brings a gift closer nor pushes it away.
//
//   Now() = base + (monotonic time since Start) + elapsed
//
// `base` is the device clock at Start, but never behind the latest time this clock has stored
// in the data folder (file "trusted_clock"), so setting the date back and relaunching cannot
// rewind it. After Start only the monotonic time moves it: moving the device clock
// (`DeviceClock::Advance`, the script's `clock`) does not. `Elapse` is time truly passing with
// the game open (the script's `elapse`): it moves this clock and the device clock together.
// The latest time is written at most every few seconds of play and at Stop.
#include <cstdint>
#include <string>

namespace zorbly::TrustedClock {

// Starts the clock from the device clock and the time stored under `dataDir` (empty: nothing
// is read or stored). A stored value that is not a date is reported and ignored.
void Start(const std::string& dataDir);
double Now();
int64_t NowSeconds();
// Time that passed for real (both clocks move forward by `seconds`; negative is ignored).
void Elapse(double seconds);
// Writes the latest time when it moved at least `minStep` seconds past the stored one; false
// (and one message) when the file cannot be written.
bool Save(double minStep = 0);
// Final save; the clock keeps running in memory but stores nothing more.
bool Stop();
// The stored file's path ("" when nothing is stored).
const std::string& StorePath();
// Unstarted: reads the device clock, stores nothing (tests).
void Reset();

}  // namespace zorbly::TrustedClock
