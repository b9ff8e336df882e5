#pragma once
// The settings store: the game's key/value settings kept in SQLite in the data folder.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/SqliteFile.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zorbly {

// Key/value settings in `settings.sqlite3` in the data folder. Reads come from an in-memory
// mirror loaded at Open; every set is written through as its own committed transaction
// (WAL, synchronous=FULL), so an acknowledged write survives a crash or power loss. Sets made
// inside a Batch are committed together when it ends.
// A file that is not a sound settings store is moved aside and a fresh one started. When no
// file can be used at all the store keeps working in memory only (IsOpen() is false).
// A save that fails (another process holds the file locked, a full disk) keeps the value in
// memory and marks it unsaved: it is reported on stderr, written again with the next set (in
// the same transaction), by RetryUnsaved, and by Close, which says when it still could not be.
// A lock held by another process is waited for only briefly during play (a frame must not
// stall), longer at Close.
// Main thread only.
class SettingsStore {
 public:
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool Open(const std::string& dataDir);
  // Saves what is unsaved (waiting up to kCloseWaitMs for another process's lock), then
  // forgets the values. False when some values could not be saved; that is alerted.
  bool Close();
  bool IsOpen() const;
  const std::string& Path() const;  // the settings file, once Open has been called

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);  // NaN is refused: SQLite cannot keep it
  void SetString(std::string_view key, std::string_view value);

  // A key holding another kind reads as the default, except that GetFloat reads an int.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::optional<std::string> KindOf(std::string_view key) const;  // "int", "float" or "text"

  static constexpr int kPlayWaitMs = 20;     // the longest a set waits for another process's lock
  static constexpr int kCloseWaitMs = 2000;  // the same at Close
  static constexpr double kRetrySeconds = 1;

  // Values set or deleted in memory that are not in the file yet (a failed save).
  size_t UnsavedCount() const { return unsaved_.size() + (unsavedClear_ ? 1 : 0); }
  // Writes every unsaved value now, in one transaction. True when nothing is left unsaved
  // (also for a memory-only store, whose loss was reported when it opened).
  bool Flush(int waitMs = kPlayWaitMs);
  // Called once a frame with the real time in seconds: retries unsaved values, at most once
  // every kRetrySeconds, so a lock that has gone is noticed without waiting for the next set.
  void RetryUnsaved(double nowSeconds);

  // The sets made while a batch is alive (batches nest) go into one transaction, committed
  // when the outermost batch ends: one sync to disk in place of one per set, and after a crash
  // either all of them are there or none. They read back at once, as always.
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SettingsStore& store_;
  };

 private:
  using Value = std::variant<int, float, std::string>;
  using OpenResult = sqlite_file::OpenResult;

  OpenResult OpenFile(std::string* reason);
  OpenResult CheckAndLoad(std::string* reason);
  void CloseDb();
  void Begin();
  void Commit();
  void Put(std::string_view key, Value value);
  void MarkUnsaved(std::string_view key);
  // One transaction with every unsaved value; false (and *error set) when it did not commit.
  bool WriteUnsaved(int waitMs, std::string* error);
  // Saves outside a batch, reporting a failure (once until a save succeeds again) and a
  // recovery on stderr.
  void Save();
  std::string UnsavedKeysText() const;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;  // prepared once: a set is one short transaction
  sqlite3_stmt* commit_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> unsaved_;  // keys whose value (or absence) is not on disk
  bool unsavedClear_ = false;                    // a DeleteAll not on disk yet
  bool failing_ = false;                         // the last save failed; reported once
  double nextRetry_ = 0;
  int batchDepth_ = 0;
};

// The process-wide store the game uses.
SettingsStore& Prefs();

}  // namespace zorbly
