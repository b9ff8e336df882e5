/*
 * Checks a clock that counts play time by frames, 60 to the second, ignores changes to the device
 * date while it runs, and keeps its latest time in a file so that a relaunch cannot start earlier.
 * The clocks, the frame counter and the log are global, so the fixture sets them before each test
 * and puts them back afterwards. Stopping the clock writes its time to the folder, and the next
 * start takes the later of that stored time and the device time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_test_util.h"
#include "platform/io/Log.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/TrustedClock.h"
#include "platform/time/Time.h"

namespace zorbly {
namespace {

// The stored-file checks below spell this value out as 1767225600, so changing it means changing
// those strings too.
constexpr double kEpoch = DeviceClock::kFixedEpoch;

class TrustedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::frameCount = 0;
    DeviceClock::Start(kEpoch, DeviceClock::Mode::Frames);
    sink_ = Log::AddSink([this](bool isError, std::string_view line) {
      if (isError) errors_.emplace_back(line);
    });
    Log::SetQuiet(true);
  }
  void TearDown() override {
    // The sink's lambda holds `this`, so it must be gone before the fixture is destroyed.
    Log::RemoveSink(sink_);
    Log::SetQuiet(false);
    TrustedClock::Reset();
    DeviceClock::Reset();
    Time::frameCount = 0;
  }
  // A relaunch: the device clock restarts at `deviceNow`, the trusted clock from the folder.
  void Launch(double deviceNow) {
    // Stopping first saves the running session's time before the device clock is replaced; the
    // cases in the relaunch test build on one another through that file.
    TrustedClock::Stop();
    Time::frameCount = 0;
    DeviceClock::Start(deviceNow, DeviceClock::Mode::Frames);
    TrustedClock::Start(dir_.Path());
  }

  test::TempDir dir_;
  std::vector<std::string> errors_;
  int sink_ = 0;
};

TEST_F(TrustedClockTest, MovingTheDeviceDateDoesNotMoveItButPlayingTimeDoes) {
  TrustedClock::Start(dir_.Path());
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch);
  DeviceClock::Advance(86400);  // the player sets the date a day ahead
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch);
  DeviceClock::Advance(-3 * 86400);  // and then back
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch);
  Time::frameCount += 600;  // ten seconds of play
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch + 10);
  EXPECT_DOUBLE_EQ(DeviceClock::Now(), kEpoch - 2 * 86400 + 10);
  TrustedClock::Elapse(3600);  // an hour truly passes: both clocks move
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch + 3610);
  EXPECT_DOUBLE_EQ(DeviceClock::Now(), kEpoch - 2 * 86400 + 3610);
  TrustedClock::Elapse(-50);  // time does not run backwards
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch + 3610);
}

TEST_F(TrustedClockTest, ARelaunchNeverStartsBehindTheLatestStoredTime) {
  TrustedClock::Start(dir_.Path());
  TrustedClock::Elapse(7200);
  struct Case {
    const char* what;
    double deviceAtLaunch;
    double expected;
  } cases[] = {
      {"date set back a week before the relaunch", kEpoch - 7 * 86400, kEpoch + 7200},
      {"date as it was", kEpoch + 7200, kEpoch + 7200},
      {"date a day ahead: nothing tells it apart from a day closed", kEpoch + 86400, kEpoch + 86400},
      {"then back again: the day ahead stays", kEpoch, kEpoch + 86400},
  };
  for (const Case& c : cases) {
    Launch(c.deviceAtLaunch);
    EXPECT_DOUBLE_EQ(TrustedClock::Now(), c.expected) << c.what;
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TrustedClockTest, SavesOnlyWhenItMovedFarEnough) {
  TrustedClock::Start(dir_.Path());
  ASSERT_TRUE(TrustedClock::Save(0));
  EXPECT_EQ(test::ReadBytes(TrustedClock::StorePath()), "1767225600\n");
  Time::frameCount += 5 * 60;
  ASSERT_TRUE(TrustedClock::Save(10));  // five seconds on: not yet
  EXPECT_EQ(test::ReadBytes(TrustedClock::StorePath()), "1767225600\n");
  // Eleven seconds now separate the clock from the last written time, so this save goes through.
  // The skipped save did not restart the count, or 6 would still be under 10.
  Time::frameCount += 6 * 60;
  ASSERT_TRUE(TrustedClock::Save(10));
  EXPECT_EQ(test::ReadBytes(TrustedClock::StorePath()), "1767225611\n");
}

TEST_F(TrustedClockTest, ADamagedStoredTimeIsReportedAndReplaced) {
  // 12abc begins with digits and 99999999999999 is a whole number, yet both are refused, so the
  // entire text must parse and fall within a limit.
  for (const char* bad : {"", "yesterday", "12abc", "-5", "1e400", "99999999999999"}) {
    errors_.clear();
    test::WriteBytes(dir_ / "trusted_clock", bad);
    TrustedClock::Start(dir_.Path());
    EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch) << bad;
    ASSERT_EQ(errors_.size(), 1u) << bad;
    EXPECT_NE(errors_[0].find("is not a time"), std::string::npos) << errors_[0];
    ASSERT_TRUE(TrustedClock::Stop());
    EXPECT_EQ(test::ReadBytes(dir_ / "trusted_clock"), "1767225600\n") << bad;
  }
}

TEST_F(TrustedClockTest, AFolderItCannotWriteIsReportedOnceAndTheClockRuns) {
  const std::string gone = dir_ / "missing/deeper";
  TrustedClock::Start(gone);
  EXPECT_FALSE(TrustedClock::Save(0));
  Time::frameCount += 60 * 60;
  // The second failure returns false again but logs nothing new.
  EXPECT_FALSE(TrustedClock::Save(0));
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_DOUBLE_EQ(TrustedClock::Now(), kEpoch + 60);
}

}  // namespace
}  // namespace zorbly
