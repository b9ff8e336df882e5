/*
 * Checks where log lines go: to registered sinks, to stderr, and to LogCapture objects. Sinks
 * receive lines whether or not the switch is on, while stderr obeys it except for alerts. The
 * switch is shared static state, so the fixture turns it off after each test. The last two tests
 * cover sink lifetime, including a sink that removes itself while a line is being delivered.
 */
#include <gtest/gtest.h>

#include "platform/io/Log.h"
#include "platform/io/LogCapture.h"

namespace zorbly {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { Log::SetEnabled(false); }
};

TEST_F(LogTest, SinksSeeEveryLineWhateverTheSwitch) {
  for (bool enabled : {false, true}) {
    Log::SetEnabled(enabled);
    std::vector<std::pair<bool, std::string>> seen;
    // The sink holds a reference to seen, so it must be removed before this loop pass ends and
    // seen is destroyed.
    int id = Log::AddSink([&](bool isError, std::string_view line) { seen.emplace_back(isError, line); });
    Log::Info("loading level2");
    Log::Error("level2 has no layers");
    Log::Alert("store moved aside");
    Log::RemoveSink(id);
    Log::Info("after removal");

    // Four lines were logged, but the last came after removal and must not arrive.
    ASSERT_EQ(seen.size(), 3u) << "enabled=" << enabled;
    EXPECT_EQ(seen[0], std::make_pair(false, std::string("loading level2")));
    EXPECT_EQ(seen[1], std::make_pair(true, std::string("level2 has no layers")));
    EXPECT_EQ(seen[2], std::make_pair(true, std::string("store moved aside")));
  }
}

TEST_F(LogTest, StderrFollowsTheSwitchExceptForAlerts) {
  Log::SetEnabled(false);
  EXPECT_FALSE(Log::Enabled());
  ::testing::internal::CaptureStderr();
  Log::Info("quiet info");
  Log::Error("quiet error");
  Log::Alert("assets folder not found");
  std::string off = ::testing::internal::GetCapturedStderr();
  // The alert gets through with the switch off and carries the same prefix as an error.
  EXPECT_EQ(off, "[error] assets folder not found\n");

  Log::SetEnabled(true);
  EXPECT_TRUE(Log::Enabled());
  ::testing::internal::CaptureStderr();
  Log::Info("loud info");
  Log::Error("loud error");
  std::string on = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(on, "[info] loud info\n[error] loud error\n");
}

TEST_F(LogTest, CaptureCollectsOnlyWhileAlive) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("first");
    Log::Error("second");
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(inner.errors, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(inner.Contains("seco"));
    EXPECT_FALSE(inner.Contains("third"));
  }
  Log::Info("third");  // the inner sink is gone; must not touch freed memory
  EXPECT_EQ(outer.lines, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(LogTest, SinkMayLogAndRemoveItself) {
  LogCapture capture;
  int id = 0;
  // The lambda captures id by reference because its value is known only once AddSink has returned.
  id = Log::AddSink([&](bool, std::string_view line) {
    if (line == "trigger") {
      Log::RemoveSink(id);
      Log::Info("from sink");
    }
  });
  Log::Info("trigger");
  Log::Info("trigger");
  // The capture registered first, so it records "trigger" before the sink reacts. The sink then
  // removes itself and logs "from sink" from inside the delivery. The second trigger finds it gone
  // and adds one line, giving three.
  EXPECT_EQ(capture.lines, (std::vector<std::string>{"trigger", "from sink", "trigger"}));
}

}  // namespace
}  // namespace zorbly
