#pragma once
// What the game's SQLite files share: opening a file that may be damaged, moving a damaged
// one aside (with its journal files) under a name that never overwrites an earlier one, and
// the WAL + synchronous=FULL set-up that makes every committed transaction durable.
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zorbly::sqlite_file {

enum class OpenResult { Ok, Corrupt, Failed };

// A file that is not a database, or one SQLite finds damaged; anything else (permissions, a
// full disk, a lock) is not the file's fault.
bool IsCorruptCode(int rc);
// Runs a statement; collects the first column of each row as text. An SQLite result code.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows);
// A text column with any NUL bytes kept.
std::string ColumnText(sqlite3_stmt* stmt, int column);
bool EqualsNoCase(const unsigned char* text, const char* expected);

// Opens `path` read-write (created when missing) with extended codes and no checkpoint on
// close, so a file that then fails its checks can be moved aside untouched.
OpenResult OpenRaw(const std::string& path, int busyMs, sqlite3** db, std::string* reason);
// PRAGMA quick_check says "ok".
OpenResult QuickCheck(sqlite3* db, std::string* reason);
// Whether the table exists (*exists); Corrupt when its name is taken by something that is
// not a table (a view, an index).
OpenResult FindTable(sqlite3* db, const std::string& table, bool* exists, std::string* reason);
// Once the file has passed its checks: checkpoints allowed again, WAL journal (logged when
// the file system cannot have it), synchronous=FULL.
OpenResult MakeDurable(sqlite3* db, const std::string& path, const std::string& label, std::string* reason);

// Moves path and its -wal/-shm/-journal siblings to path.corrupt-<UTC stamp>[-N].
bool MoveAside(const std::string& path, std::string* movedTo, std::string* reason);

// The whole opening of a store: the data folder is made when missing, `open` opens and checks the file; on Corrupt the file is
// closed (`close`), moved aside and opened afresh. Every outcome an operator must know of
// is alerted as "<Label>: <path> is damaged (...); moved it to ... and started a fresh <what>"
// or "...; <what> kept in memory only". False when no file could be used.
struct Naming {
  std::string label;     // "Settings"
  std::string freshWhat; // "settings store"
  std::string memoryWhat; // "settings are kept in memory only"
};
bool OpenOrMoveAside(const std::string& path, const Naming& naming, const std::function<OpenResult(std::string*)>& open,
                     const std::function<void()>& close);

}  // namespace zorbly::sqlite_file
