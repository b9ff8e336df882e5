/*
 * Keeps settings in an in-memory map that answers the reads, and copies changes to one SQLite
 * table. Opening checks the file while filling the map, then prepares the statements used for
 * saving. A set or delete changes the map first and marks the key unsaved; outside a batch it
 * saves at once, otherwise the end of the outermost batch does. Saving looks up each marked key's
 * current value in the map, so a key set five times in a batch is written once, and a failed
 * transaction leaves the marks for a later try.
 */
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace zorbly {
namespace {

using namespace sqlite_file;

// The value column has no declared type, so SQLite keeps the type each value was bound with: the
// text '12' stays text. CheckAndLoad depends on that when it compares a value's type with its
// kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','text')), value NOT NULL)";

// The order must match the alternatives of Value, since callers pass variant::index(). The names
// also go into the kind column, so they must agree with the CHECK in kCreateTable and the
// comparisons in CheckAndLoad.
const char* KindName(size_t index) {
  static const char* const names[] = {"int", "float", "text"};
  return names[index];
}

}  // namespace

// Releases the SQLite handles without saving; unsaved values reach the file only if Close or Flush
// ran before.
SettingsStore::~SettingsStore() { CloseDb(); }

bool SettingsStore::Open(const std::string& dataDir) {
  // Has to come before path_ changes: Close flushes what is still unsaved through the old
  // connection and names the old path in its alert.
  Close();
  path_ = (fs::path(dataDir) / "settings.sqlite3").string();
  values_.clear();
  return OpenOrMoveAside(path_, {"Settings", "settings store", "settings are kept in memory only"},
                         [this](std::string* reason) {
                           // Runs again after a damaged file was moved aside. Rows read before the
                           // damage showed up must not carry over into the fresh store.
                           values_.clear();
                           return OpenFile(reason);
                         },
                         [this] {
                           CloseDb();
                           values_.clear();
                         });
}

sqlite_file::OpenResult SettingsStore::OpenFile(std::string* reason) {
  // Starting may wait for another process's lock; a set during play may not.
  OpenResult r = OpenRaw(path_, kCloseWaitMs, &db_, reason);
  return r == OpenResult::Ok ? CheckAndLoad(reason) : r;
}

sqlite_file::OpenResult SettingsStore::CheckAndLoad(std::string* reason) {
  auto fail = [&](int rc) {
    *reason = sqlite3_errmsg(db_);
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  };

  // Nothing is written until the file has passed every check, so a damaged store is moved
  // aside exactly as it was found.
  if (OpenResult r = QuickCheck(db_, reason); r != OpenResult::Ok) return r;

  bool hasTable = false;
  if (OpenResult r = FindTable(db_, "prefs", &hasTable, reason); r != OpenResult::Ok) return r;
  int rc = SQLITE_OK;

  // The columns must be exactly ours: a table of another shape is not our data.
  if (hasTable) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    struct Column {
      const char* name;
      const char* type;
      int notNull;
      int pk;
    };
    const Column expected[] = {{"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
    size_t count = 0;
    bool matches = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Extra columns are counted but not compared, which keeps the index inside expected; a
      // fourth column gives count 4 and the table is refused below.
      if (count < 3) {
        const Column& want = expected[count];
        matches = matches && EqualsNoCase(sqlite3_column_text(stmt, 1), want.name) &&
                  EqualsNoCase(sqlite3_column_text(stmt, 2), want.type) &&
                  sqlite3_column_int(stmt, 3) == want.notNull && sqlite3_column_int(stmt, 5) == want.pk;
      }
      ++count;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc);
    if (!matches || count != 3) {
      *reason = "the prefs table has the wrong columns";
      return OpenResult::Corrupt;
    }
  }

  if (hasTable) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    std::string bad;
    while (bad.empty() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
        bad = "a key that is not text";  // NULL keys slip past a TEXT PRIMARY KEY
        break;
      }
      std::string key = ColumnText(stmt, 0);
      const unsigned char* kind = sqlite3_column_text(stmt, 1);
      int type = sqlite3_column_type(stmt, 2);
      if (EqualsNoCase(kind, "int") && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // 2147483648 is one past INT32_MAX and would not survive the cast to int, so such a row
        // condemns the file instead of loading a changed number.
        if (v < INT32_MIN || v > INT32_MAX) {
          bad = "an int out of range at key '" + key + "'";
        } else {
          values_.insert_or_assign(std::move(key), Value(std::in_place_index<0>, static_cast<int>(v)));
        }
      } else if (EqualsNoCase(kind, "float") && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        values_.insert_or_assign(std::move(key), Value(std::in_place_index<1>,
                                                       static_cast<float>(sqlite3_column_double(stmt, 2))));
      } else if (EqualsNoCase(kind, "text") && type == SQLITE_TEXT) {
        values_.insert_or_assign(std::move(key), Value(std::in_place_index<2>, ColumnText(stmt, 2)));
      } else {
        bad = "a value that does not match its kind at key '" + key + "'";
      }
    }
    sqlite3_finalize(stmt);
    // Tested before rc, because a bad row ends the loop with rc still SQLITE_ROW, which the check
    // below would take for an SQLite error.
    if (!bad.empty()) {
      *reason = "the prefs table has " + bad;
      return OpenResult::Corrupt;
    }
    if (rc != SQLITE_DONE) return fail(rc);
  }

  // The file is ours: from here on it may change.
  if (OpenResult r = MakeDurable(db_, path_, "Settings", reason); r != OpenResult::Ok) return r;
  if (!hasTable) {
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }

  // Prepared only now because SQLite resolves table names while preparing, so prefs has to exist.
  // If one fails, CloseDb releases those already prepared.
  const struct {
    sqlite3_stmt** slot;
    const char* sql;
  } statements[] = {
      {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
  };
  for (const auto& s : statements) {
    rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  return OpenResult::Ok;
}

// Works after a partial open or a second time, since finalizing a null statement does nothing.
// Statements go before the connection, which sqlite3_close_v2 would otherwise keep alive until
// they are finalized.
void SettingsStore::CloseDb() {
  for (sqlite3_stmt** stmt : {&upsert_, &delete_, &deleteAll_, &begin_, &commit_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SettingsStore::Close() {
  bool saved = Flush(kCloseWaitMs);
  if (!saved) {
    Log::Alert("Settings: " + UnsavedKeysText() + " could not be saved to " + path_ +
               " before closing; that progress is lost");
  }
  CloseDb();
  values_.clear();
  unsaved_.clear();
  unsavedClear_ = false;
  failing_ = false;
  nextRetry_ = 0;
  return saved;
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) { store_.Begin(); }
SettingsStore::Batch::~Batch() { store_.Commit(); }

// A batch only holds the saving back: the values wait in memory, marked unsaved, and the
// outermost batch writes them in one transaction.
void SettingsStore::Begin() { ++batchDepth_; }

void SettingsStore::Commit() {
  // Nested batches count down: depth 2 becomes 1 and returns, depth 1 becomes 0 and saves. At
  // depth 0 nothing happens, so the count cannot go negative.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  Save();
}

bool SettingsStore::IsOpen() const { return db_ != nullptr; }

const std::string& SettingsStore::Path() const { return path_; }

void SettingsStore::MarkUnsaved(std::string_view key) {
  if (!db_) return;  // memory only: the failed open was already reported
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
}

// Names at most three items, a pending clear counting as one of them. Five unsaved keys a to e
// give "'a', 'b', 'c' and 2 more".
std::string SettingsStore::UnsavedKeysText() const {
  std::string text;
  size_t shown = 0;
  if (unsavedClear_) {
    text = "the removal of every key";
    ++shown;
  }
  for (const std::string& key : unsaved_) {
    if (shown == 3) break;
    text += (shown ? ", '" : "'") + key + "'";
    ++shown;
  }
  size_t total = UnsavedCount();
  if (total > shown) text += " and " + std::to_string(total - shown) + " more";
  return text;
}

// Needs an open db_. The unsaved marks are dropped only after COMMIT succeeds, so a failure at any
// step leaves the whole set to be sent again.
bool SettingsStore::WriteUnsaved(int waitMs, std::string* error) {
  sqlite3_busy_timeout(db_, waitMs);
  auto failed = [&](const std::string& what) {
    *error = what + ": " + sqlite3_errmsg(db_);
    // Autocommit is off only inside a transaction, so ROLLBACK is skipped when BEGIN itself failed
    // or SQLite has already rolled back. The message is taken first because ROLLBACK would replace
    // it.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // Reset readies the statement for the next key. Clearing drops the pointers bound with
  // SQLITE_STATIC, which SQLite does not copy: they point into unsaved_ and values_, so neither
  // may change before the step is done.
  auto step = [&](sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
  };
  // IMMEDIATE takes the write lock first, so a busy file fails here, before anything is sent.
  if (!step(begin_)) return failed("starting");
  // The clear goes first so that later sets survive it: DeleteAll followed by SetInt("a", 1)
  // empties the table and then inserts a.
  if (unsavedClear_ && !step(deleteAll_)) return failed("deleting every key");
  for (const std::string& key : unsaved_) {
    auto it = values_.find(key);
    // A key missing from values_ was deleted in memory. Deleting one that never reached the file
    // matches no row and still ends in SQLITE_DONE.
    sqlite3_stmt* s = it == values_.end() ? delete_ : upsert_;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const Value& stored = it->second;
      sqlite3_bind_text(s, 2, KindName(stored.index()), -1, SQLITE_STATIC);
      if (const int* i = std::get_if<0>(&stored)) {
        sqlite3_bind_int64(s, 3, *i);
      } else if (const float* f = std::get_if<1>(&stored)) {
        sqlite3_bind_double(s, 3, static_cast<double>(*f));
      } else {
        const std::string& text = std::get<2>(stored);
        sqlite3_bind_text(s, 3, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    if (!step(s)) return failed(it == values_.end() ? "deleting '" + key + "'" : "writing '" + key + "'");
  }
  if (!step(commit_)) return failed("committing");
  unsaved_.clear();
  unsavedClear_ = false;
  return true;
}

bool SettingsStore::Flush(int waitMs) {
  if (!db_ || UnsavedCount() == 0) return true;
  size_t count = UnsavedCount();
  std::string error;
  if (!WriteUnsaved(waitMs, &error)) {
    Log::Error("Settings: saving " + UnsavedKeysText() + " in " + path_ + " failed again (" + error + ")");
    return false;
  }
  if (failing_) {
    failing_ = false;
    Log::Alert("Settings: saved the " + std::to_string(count) + " change(s) in " + path_ +
               " that could not be saved before");
  }
  return true;
}

// The first failure raises an alert and sets failing_; later tries go through Flush, which logs
// each failure as an error and alerts once when a save gets through.
void SettingsStore::Save() {
  if (!db_ || UnsavedCount() == 0) return;
  if (!failing_) {
    std::string error;
    if (WriteUnsaved(kPlayWaitMs, &error)) return;
    failing_ = true;
    Log::Alert("Settings: could not save " + UnsavedKeysText() + " in " + path_ + " (" + error +
               "); kept in memory and saved again at the next change");
    return;
  }
  Flush(kPlayWaitMs);
}

void SettingsStore::RetryUnsaved(double nowSeconds) {
  if (!db_ || UnsavedCount() == 0 || nowSeconds < nextRetry_) return;
  // Moved on before the try, so a failed one also waits: a try at 12.5 s allows the next at 13.5
  // s.
  nextRetry_ = nowSeconds + kRetrySeconds;
  Save();
}

void SettingsStore::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  MarkUnsaved(key);
  if (batchDepth_ == 0) Save();
}

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, Value(std::in_place_index<0>, value)); }

void SettingsStore::SetFloat(std::string_view key, float value) {
  // SQLite binds NaN as NULL, which the NOT NULL value column rejects; that would fail the whole
  // transaction and hold back the other unsaved keys with it.
  if (std::isnan(value)) {
    Log::Error("Settings: refused to save NaN for '" + std::string(key) + "'");
    return;
  }
  Put(key, Value(std::in_place_index<1>, value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, Value(std::in_place_index<2>, value));
}

int SettingsStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* i = std::get_if<0>(&it->second);
  return i ? *i : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const float* f = std::get_if<1>(&it->second)) return *f;
  // A float holds every whole number exactly only up to 16777216, so a stored int of 16777217
  // reads as 16777216.
  if (const int* i = std::get_if<0>(&it->second)) return static_cast<float>(*i);
  return def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* s = std::get_if<2>(&it->second);
  return s ? *s : std::string(def);
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<std::string> SettingsStore::KindOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return std::string(KindName(it->second.index()));
}

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  MarkUnsaved(key);
  if (batchDepth_ == 0) Save();
}

void SettingsStore::DeleteAll() {
  values_.clear();
  // Earlier marks are covered by the clear: with a and b unsaved in an open store, UnsavedCount
  // drops from 2 to 1. Keys set afterwards are marked anew.
  unsaved_.clear();
  if (db_) unsavedClear_ = true;
  if (batchDepth_ == 0) Save();
}

SettingsStore& Prefs() {
  static SettingsStore store;
  return store;
}

}  // namespace zorbly
