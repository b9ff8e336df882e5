/*
 * Exercises the event log through its two outputs, a JSON-lines file and the in-memory records,
 * and through its failure paths. File tests write through logs held in inner blocks, so the log is
 * gone before its output is read back and compared. Memory tests read the typed parameter slots
 * directly. Failure tests hold a LogCapture for as long as the log lives and count the errors it
 * collected.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "io_test_util.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"

namespace zorbly {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventLogTest, FileLinesKeepOrderAndTypes) {
  test::TempDir tmp;
  const std::string path = tmp / "data/analytics.jsonl";  // the folder does not exist yet
  {
    EventLog log;
    ASSERT_TRUE(log.OpenFile(path));
    log.Send("qelvo.ButtonPressed", {{"ButtonName", "Levels"}});
    // The keys are deliberately out of alphabetical order, so a writer that sorted them would fail
    // the key check below. The note carries quotes, a newline, a tab and non-ASCII letters to
    // exercise escaping; an unescaped newline would split the record in two.
    log.Send("LevelEnd", {{"zScore", 3}, {"alpha", 3.0}, {"best", true}, {"note", "say \"hi\"\n\tüñ"},
                          {"count", size_t{7}}, {"ratio", 0.25f}});
    log.Send("NoParams");
  }
  {
    EventLog again;  // reopening appends, it does not truncate
    ASSERT_TRUE(again.OpenFile(path));
    again.Send("Second", {{"n", -1}});
  }

  std::vector<std::string> lines = Lines(test::ReadBytes(path));
  // Three lines come from the first log and one from the reopened log; truncation on reopening
  // would leave 1.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"event":"qelvo.ButtonPressed","params":{"ButtonName":"Levels"}})");
  EXPECT_EQ(lines[2], R"({"event":"NoParams","params":{}})");
  EXPECT_EQ(lines[3], R"({"event":"Second","params":{"n":-1}})");

  // An integral double must still read back as a float, or consumers lose the type.
  EXPECT_NE(lines[1].find("\"alpha\":3.0"), std::string::npos) << lines[1];
  std::optional<Json> event = ParseJson(lines[1]);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(AsString((*event)["event"]), "LevelEnd");
  // This refers into the parsed event, so event must outlive it.
  const Json& params = (*event)["params"];
  std::vector<std::string> keys;
  for (const auto& item : params.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"zScore", "alpha", "best", "note", "count", "ratio"}));
  EXPECT_TRUE(params["zScore"].is_number_integer());
  EXPECT_EQ(params["zScore"].get<long long>(), 3);
  EXPECT_TRUE(params["alpha"].is_number_float());
  EXPECT_TRUE(params["best"].is_boolean());
  EXPECT_EQ(params["note"].get<std::string>(), "say \"hi\"\n\tüñ");
  EXPECT_TRUE(params["count"].is_number_integer());
  // 0.25 is exact in binary, so widening the float to double loses nothing and plain equality
  // holds.
  EXPECT_EQ(params["ratio"].get<double>(), 0.25);
}

TEST(EventLogTest, MemoryRecordsKeepTypedParameters) {
  EventLog log;
  log.Send("Before");  // not kept: memory is off by default
  log.SetMemory(true);
  log.Send("Gift", {{"kind", "coins"}, {"amount", 25}, {"scale", 1.5}, {"first", false}});
  ASSERT_EQ(log.Records().size(), 1u);
  const EventRecord& record = log.Records()[0];
  EXPECT_EQ(record.name, "Gift");
  ASSERT_EQ(record.params.size(), 4u);
  // A text literal must land in the text slot, not in the bool one.
  EXPECT_EQ(std::get<std::string>(record.params[0].value), "coins");
  EXPECT_EQ(std::get<long long>(record.params[1].value), 25);
  EXPECT_EQ(std::get<double>(record.params[2].value), 1.5);
  EXPECT_EQ(std::get<bool>(record.params[3].value), false);
  log.Clear();
  EXPECT_TRUE(log.Records().empty());
}

TEST(EventLogTest, FileFailuresAreLoggedOnceAndNeverThrow) {
  test::TempDir tmp;
  test::WriteBytes(tmp / "file", "x");
  {
    LogCapture capture;
    EventLog log;
    EXPECT_FALSE(log.OpenFile(tmp / "file/events.jsonl"));  // parent is a file
    EXPECT_FALSE(log.FileOpen());
    // Sending without an open file must stay silent: the single error counted below belongs to the
    // failed open.
    log.Send("Dropped");
    EXPECT_EQ(capture.errors.size(), 1u);
  }
  {
    LogCapture capture;
    EventLog log;
    // This Linux device opens normally and fails on writing, which separates write errors from
    // open errors.
    ASSERT_TRUE(log.OpenFile("/dev/full"));  // every write fails with "no space"
    log.Send("One");
    log.Send("Two");
    // Two events failed but one error is reported, so a full disk cannot flood the log.
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("/dev/full"), std::string::npos);
  }
}

}  // namespace
}  // namespace zorbly
