/*
 * Opens SQLite files that may be damaged and gets them ready for durable writes. OpenOrMoveAside
 * drives this: it makes the folder, then runs the store's own open callback, which uses OpenRaw
 * first, then the checks, then MakeDurable. A Corrupt result leads to one move aside and one more
 * open, while Failed leaves the file where it is. The steps fill *reason when they do not return
 * Ok, and that text ends up in the alert.
 */
#include "platform/store/SqliteFile.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace zorbly::sqlite_file {
namespace {

// Suffixes SQLite appends to the full database file name: the write-ahead log, its shared-memory
// index and the rollback journal.
const char* const kSiblings[] = {"-wal", "-shm", "-journal"};

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

// symlink_status does not follow links, so a dangling link counts as taken too. The siblings are
// tested because a rename onto one would replace it.
bool AnyExists(const std::string& base) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(base, ec))) return true;
  for (const char* suffix : kSiblings) {
    if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
  }
  return false;
}

}  // namespace

bool IsCorruptCode(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (rows) rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  // The byte count is asked for after the text, so it describes the UTF-8 form just returned;
  // strlen would stop at the first NUL.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

bool EqualsNoCase(const unsigned char* text, const char* expected) {
  if (!text) return *expected == '\0';
  return sqlite3_stricmp(reinterpret_cast<const char*>(text), expected) == 0;
}

OpenResult OpenRaw(const std::string& path, int busyMs, sqlite3** db, std::string* reason) {
  int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Even a failed open normally yields a handle, which holds the message. It stays in *db for the
  // caller to close; a null one means SQLite could not allocate it.
  if (rc != SQLITE_OK) {
    *reason = *db ? sqlite3_errmsg(*db) : sqlite3_errstr(rc);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(*db, 1);
  sqlite3_busy_timeout(*db, busyMs);
  // Closing a WAL database checkpoints into the main file; a file that fails the checks must
  // be moved aside untouched, so that stays off until it has passed them.
  sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return OpenResult::Ok;
}

OpenResult QuickCheck(sqlite3* db, std::string* reason) {
  std::vector<std::string> rows;
  int rc = QueryTexts(db, "PRAGMA quick_check", &rows);
  if (rc != SQLITE_OK) {
    *reason = sqlite3_errmsg(db);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  if (rows.empty() || rows[0] != "ok") {
    *reason = "quick_check: " + (rows.empty() ? std::string("no answer") : rows[0]);
    return OpenResult::Corrupt;
  }
  return OpenResult::Ok;
}

OpenResult FindTable(sqlite3* db, const std::string& table, bool* exists, std::string* reason) {
  std::vector<std::string> rows;
  // NOCASE because SQLite table names ignore case: a view called Prefs would also stand in the way
  // of prefs.
  const std::string sql = "SELECT type FROM sqlite_master WHERE name = '" + table + "' COLLATE NOCASE";
  int rc = QueryTexts(db, sql.c_str(), &rows);
  if (rc != SQLITE_OK) {
    *reason = sqlite3_errmsg(db);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  *exists = !rows.empty();
  if (*exists && (rows.size() != 1 || rows[0] != "table")) {
    *reason = "'" + table + "' is a " + rows[0] + ", not a table";
    return OpenResult::Corrupt;
  }
  return OpenResult::Ok;
}

OpenResult MakeDurable(sqlite3* db, const std::string& path, const std::string& label, std::string* reason) {
  auto fail = [&](int rc) {
    *reason = sqlite3_errmsg(db);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  };
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  std::vector<std::string> rows;
  int rc = QueryTexts(db, "PRAGMA journal_mode=WAL", &rows);
  if (rc != SQLITE_OK) return fail(rc);
  // When WAL cannot be had, SQLite may answer with the mode still in force and no error code, so
  // the returned row has to be compared.
  if (rows.empty() || sqlite3_stricmp(rows[0].c_str(), "wal") != 0) {
    // Still durable with a rollback journal; WAL only makes commits cheaper.
    Log::Info(label + ": WAL journal not available for " + path + ", using " +
              (rows.empty() ? std::string("the default") : rows[0]));
  }
  // FULL syncs the WAL on every commit: an acknowledged write survives power loss too.
  rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  return OpenResult::Ok;
}

// The connection must be closed first. The main file moves before its siblings, so a failure on a
// sibling returns false with the main file already under its new name; *movedTo is set only when
// everything has moved.
bool MoveAside(const std::string& path, std::string* movedTo, std::string* reason) {
  // The stamp counts whole seconds, so a second move within the same second finds base taken and
  // tries base-2, then base-3.
  const std::string base = path + ".corrupt-" + UtcStamp();
  std::string target = base;
  // Never overwrite an earlier moved-aside file: it may be the only copy of someone's data.
  for (int n = 2; AnyExists(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    *reason = ec.message();
    return false;
  }
  // The siblings go along under the names SQLite expects, so the moved file opens as a whole;
  // a journal left behind would otherwise be replayed into the fresh one.
  for (const char* suffix : kSiblings) {
    std::string sibling = path + suffix;
    if (!fs::exists(fs::symlink_status(sibling, ec))) continue;
    fs::rename(sibling, target + suffix, ec);
    if (ec) {
      *reason = "moving " + sibling + ": " + ec.message();
      return false;
    }
  }
  *movedTo = target;
  return true;
}

bool OpenOrMoveAside(const std::string& path, const Naming& naming, const std::function<OpenResult(std::string*)>& open,
                     const std::function<void()>& close) {
  const std::string dataDir = fs::path(path).parent_path().string();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    Log::Alert(naming.label + ": cannot create the data folder " + dataDir + " (" +
               (ec ? ec.message() : std::string("not a folder")) + "); " + naming.memoryWhat);
    return false;
  }
  std::string reason;
  OpenResult result = open(&reason);
  if (result == OpenResult::Corrupt) {
    // Closing comes before the move, so this store's connection no longer has the files open when
    // they are renamed.
    close();
    std::string movedTo, moveError;
    if (!MoveAside(path, &movedTo, &moveError)) {
      Log::Alert(naming.label + ": " + path + " is damaged (" + reason + ") and could not be moved aside (" +
                 moveError + "); " + naming.memoryWhat);
      return false;
    }
    Log::Alert(naming.label + ": " + path + " is damaged (" + reason + "); moved it to " + movedTo +
               " and started a fresh " + naming.freshWhat);
    // Tried only once more: if this also reports Corrupt, the branch below closes and gives up, so
    // a file that keeps failing cannot cause a loop.
    result = open(&reason);
  }
  if (result != OpenResult::Ok) {
    close();
    Log::Alert(naming.label + ": cannot open " + path + " (" + reason + "); " + naming.memoryWhat);
    return false;
  }
  return true;
}

}  // namespace zorbly::sqlite_file
