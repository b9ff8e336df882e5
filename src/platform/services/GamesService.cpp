/*
 * Keeps leaderboard scores in a SQLite file and reads them back, alongside a local sign-in that
 * only sets a flag and counts. Open builds the path and hands OpenFile and CloseDb to
 * OpenOrMoveAside; OpenFile checks the file, creates the table if needed and prepares the insert
 * that ReportScore reuses. The two read methods prepare their own statements and skip rows whose
 * column types are wrong. Without an open database, posting returns false and reads return empty
 * lists, while sign-in works regardless.
 */
#include "platform/services/GamesService.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/io/Log.h"
#include "platform/services/DeviceClock.h"
#include "platform/store/SqliteFile.h"

namespace fs = std::filesystem;

namespace zorbly {
namespace {

using namespace sqlite_file;

constexpr int kBusyMs = 2000;

// Formats UTC, never local time: 0 gives "1970-01-01T00:00:00Z", whose 20 characters and
// terminator fit the buffer.
std::string UtcText(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

// Rows of the wrong kinds (written by something else) are left out of every read.
constexpr const char* kWellTyped =
    "typeof(leaderboard) = 'text' AND typeof(score) = 'integer' AND typeof(at) = 'text'";

}  // namespace

GamesService::~GamesService() { CloseDb(); }

bool GamesService::Open(const std::string& dataDir) {
  // Reopening starts from nothing: the old connection is released and the sign-in flag and count
  // are cleared. path_ is then set before the callbacks run, since OpenFile reads it.
  Close();
  path_ = (fs::path(dataDir) / "games.sqlite3").string();
  return OpenOrMoveAside(path_, {"Games", "games store", "leaderboard scores are not kept"},
                         [this](std::string* reason) { return OpenFile(reason); },
                         [this] { CloseDb(); });
}

// Returns at the first step that does not succeed and leaves db_ as it is; releasing it is the job
// of CloseDb. The reason text is filled in for the caller.
sqlite_file::OpenResult GamesService::OpenFile(std::string* reason) {
  // Takes the message from the connection, so it must run before db_ is closed. The code decides
  // whether the file counts as damaged or merely unusable.
  auto fail = [&](int rc) {
    *reason = sqlite3_errmsg(db_);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  };
  if (OpenResult r = OpenRaw(path_, kBusyMs, &db_, reason); r != OpenResult::Ok) return r;
  if (OpenResult r = QuickCheck(db_, reason); r != OpenResult::Ok) return r;

  bool hasTable = false;
  if (OpenResult r = FindTable(db_, "scores", &hasTable, reason); r != OpenResult::Ok) return r;
  int rc = SQLITE_OK;
  if (hasTable) {
    // The columns must be exactly ours: a table of another shape is not our data.
    std::vector<std::string> rows;
    rc = QueryTexts(db_, "SELECT name FROM pragma_table_info('scores')", &rows);
    if (rc != SQLITE_OK) return fail(rc);
    // Compares names, number and order of the columns, but not their declared types; kWellTyped
    // filters the values when rows are read.
    if (rows != std::vector<std::string>{"leaderboard", "score", "at"}) {
      *reason = "the scores table has the wrong columns";
      return OpenResult::Corrupt;
    }
  }
  if (OpenResult r = MakeDurable(db_, path_, "Games", reason); r != OpenResult::Ok) return r;
  if (!hasTable) {
    rc = sqlite3_exec(db_,
                      "CREATE TABLE scores(leaderboard TEXT NOT NULL, score INTEGER NOT NULL, at TEXT NOT NULL)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  // Prepared once and kept until CloseDb; the persistent flag tells SQLite that the statement will
  // be held for a long time.
  rc = sqlite3_prepare_v3(db_, "INSERT INTO scores(leaderboard, score, at) VALUES(?1, ?2, ?3)", -1,
                          SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  return OpenResult::Ok;
}

void GamesService::CloseDb() {
  // The statement goes before its connection, which could not be fully released while the
  // statement existed. Finalizing null does nothing and both pointers are nulled, so repeated
  // calls from Close and the destructor are harmless.
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void GamesService::Close() {
  CloseDb();
  authenticated_ = false;
  logins_ = 0;
}

bool GamesService::Authenticate() {
  authenticated_ = true;
  ++logins_;
  return true;
}

bool GamesService::ReportScore(int64_t score, const std::string& leaderboard) {
  if (!db_ || !insert_) return false;
  const std::string at = UtcText(DeviceClock::NowSeconds());
  // SQLITE_STATIC makes SQLite use the strings in place without copying; leaderboard and at both
  // outlive the step and the clearing of the bindings below.
  sqlite3_bind_text(insert_, 1, leaderboard.c_str(), static_cast<int>(leaderboard.size()), SQLITE_STATIC);
  sqlite3_bind_int64(insert_, 2, score);
  sqlite3_bind_text(insert_, 3, at.c_str(), static_cast<int>(at.size()), SQLITE_STATIC);
  // Outside a transaction the insert is its own committed one.
  int rc = sqlite3_step(insert_);
  // Needed after success and failure alike: a statement that has been stepped cannot be bound
  // again until it is reset.
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) {
    Log::Alert("Games: could not keep the score " + std::to_string(score) + " of " + leaderboard + " in " + path_ +
               " (" + sqlite3_errmsg(db_) + ")");
    return false;
  }
  return true;
}

// Ties are settled by rowid, the order of posting: from 50, 90, 90 with limit 2 come both 90s, the
// earlier one first. A failed prepare gives an empty list, the same as a board without scores.
std::vector<GamesService::Score> GamesService::TopScores(const std::string& leaderboard, size_t limit) const {
  std::vector<Score> out;
  if (!db_ || limit == 0) return out;
  sqlite3_stmt* stmt = nullptr;
  // Only fixed text is joined into the SQL; the board name is bound as a value, so quotes in it
  // have no effect on the query.
  std::string sql = std::string("SELECT leaderboard, score, at FROM scores WHERE leaderboard = ?1 AND ") + kWellTyped +
                    " ORDER BY score DESC, rowid ASC LIMIT ?2";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
  sqlite3_bind_text(stmt, 1, leaderboard.c_str(), static_cast<int>(leaderboard.size()), SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(limit));
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out.push_back({ColumnText(stmt, 0), sqlite3_column_int64(stmt, 1), ColumnText(stmt, 2)});
  sqlite3_finalize(stmt);
  return out;
}

std::vector<GamesService::Score> GamesService::AllScores() const {
  std::vector<Score> out;
  if (!db_) return out;
  sqlite3_stmt* stmt = nullptr;
  std::string sql = std::string("SELECT leaderboard, score, at FROM scores WHERE ") + kWellTyped + " ORDER BY rowid";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out.push_back({ColumnText(stmt, 0), sqlite3_column_int64(stmt, 1), ColumnText(stmt, 2)});
  sqlite3_finalize(stmt);
  return out;
}

GamesService& Games() {
  // Built on first use; its destructor closes the database when the program exits.
  static GamesService service;
  return service;
}

}  // namespace zorbly
