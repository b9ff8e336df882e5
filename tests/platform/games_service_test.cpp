// The local games service: scores kept per board in games.sqlite3, read back best first, and
// a damaged or foreign file moved aside like the settings store's.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io_test_util.h"
#include "platform/io/LogCapture.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/GamesService.h"

namespace zorbly {
namespace {

// Runs SQL on the database file at `path`, which sqlite3_open creates if it is absent, so a test
// can plant a file before the service opens it. It returns void because gtest's ASSERT macros need
// that.
void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Gives bare file names, not paths. SQLite's -wal and -shm companions may share the prefix, so
// they are skipped and one moved database counts as one entry.
std::vector<std::string> AsideFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.rfind("games.sqlite3.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos &&
        n.find("-shm") == std::string::npos)
      out.push_back(n);
  }
  return out;
}

class GamesServiceTest : public ::testing::Test {
 protected:
  // Scores are stamped from this clock, so it must start at the fixed epoch before any test posts;
  // the check on `at` depends on it.
  void SetUp() override { DeviceClock::Start(DeviceClock::kFixedEpoch, DeviceClock::Mode::Wall); }
  void TearDown() override { DeviceClock::Reset(); }
  std::string File() const { return tmp / "games.sqlite3"; }
  test::TempDir tmp;
};

TEST_F(GamesServiceTest, ScoresAreKeptPerBoardBestFirstWithTheirDay) {
  GamesService g;
  ASSERT_TRUE(g.Open(tmp.Path()));
  EXPECT_TRUE(g.Authenticate());
  EXPECT_TRUE(g.authenticated());
  const int64_t big = 5'000'000'000LL;  // past 32 bits: the board keeps 64-bit scores
  // Posted out of order and with 12 twice: "main" gets 3, 12, 5000000000 and 12, so its top three
  // are 5000000000, 12, 12. Equal scores stay separate rows, and the limit drops the 3.
  for (auto [score, board] : std::vector<std::pair<int64_t, std::string>>{
           {3, "main"}, {12, "main"}, {7, "wall"}, {big, "main"}, {12, "main"}})
    ASSERT_TRUE(g.ReportScore(score, board));
  g.Close();

  GamesService again;  // a new launch reads what the last one committed
  ASSERT_TRUE(again.Open(tmp.Path()));
  auto main = again.TopScores("main", 3);
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[0].score, big);
  EXPECT_EQ(main[1].score, 12);
  EXPECT_EQ(main[2].score, 12);
  EXPECT_EQ(main[0].at, "2026-01-01T00:00:00Z");
  auto wall = again.TopScores("wall", 10);
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_EQ(wall[0].score, 7);
  // A board nobody has posted to reads as an empty list.
  EXPECT_TRUE(again.TopScores("timelimit", 10).empty());
  EXPECT_EQ(again.AllScores().size(), 5u);
}

TEST_F(GamesServiceTest, ADamagedOrForeignFileIsMovedAsideAndAFreshOneStarted) {
  struct Case {
    const char* what;
    // Writes the bad file. The last two cases are valid SQLite databases, so only the shape of
    // `scores` gives them away.
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"not a database", [](const std::string& f) { test::WriteBytes(f, std::string(4096, 'z')); }},
      {"a scores table of another shape",
       [](const std::string& f) { Exec(f, "CREATE TABLE scores(name TEXT, points REAL)"); }},
      {"scores is a view", [](const std::string& f) { Exec(f, "CREATE VIEW scores AS SELECT 1 AS a"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that exactly one aside file is expected every time.
    test::TempDir dir;
    const std::string file = dir / "games.sqlite3";
    c.make(file);
    // Read before Open, which moves the file away; the bytes are compared with the moved copy
    // below.
    const std::string before = test::ReadBytes(file);
    LogCapture log;
    GamesService g;
    ASSERT_TRUE(g.Open(dir.Path()));
    EXPECT_TRUE(log.Contains("is damaged")) << "the move must be said";
    auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::ReadBytes(dir / aside[0]), before) << "moved aside untouched";
    EXPECT_TRUE(g.ReportScore(4, "main"));
    EXPECT_EQ(g.TopScores("main", 5).size(), 1u);
  }
}

TEST_F(GamesServiceTest, RowsOfTheWrongKindAreLeftOutAndTheRestKept) {
  // The table has the shape the service accepts, so the file stays in place. SQLite's INTEGER
  // affinity still stores 'lots' as text and 2.5 as a real, so of three rows only the 9 is an
  // integer.
  Exec(File(),
       "CREATE TABLE scores(leaderboard TEXT NOT NULL, score INTEGER NOT NULL, at TEXT NOT NULL);"
       "INSERT INTO scores VALUES('main', 9, '2026-01-01T00:00:00Z');"
       "INSERT INTO scores VALUES('main', 'lots', '2026-01-01T00:00:00Z');"
       "INSERT INTO scores VALUES('main', 2.5, '2026-01-01T00:00:00Z');");
  GamesService g;
  LogCapture log;
  ASSERT_TRUE(g.Open(tmp.Path()));
  EXPECT_FALSE(log.Contains("is damaged"));
  auto rows = g.TopScores("main", 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].score, 9);
}

TEST_F(GamesServiceTest, WithoutAFilePostsFail) {
  // With no database behind it, a post reports false and a read gives an empty list.
  GamesService g;  // never opened
  EXPECT_FALSE(g.ReportScore(1, "main"));
  EXPECT_TRUE(g.TopScores("main", 5).empty());
}

}  // namespace
}  // namespace zorbly
