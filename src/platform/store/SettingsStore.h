#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace zorbly {

// Key/value settings in `settings.sqlite3` in the data folder. Reads come from an in-memory
// mirror loaded at Open; every set is written through as its own committed transaction
// (WAL, synchronous=FULL), so an acknowledged write survives a crash or power loss. Sets made
// inside a Batch are committed together when it ends.
// A file that is not a sound settings store is moved aside and a fresh one started. When no
// file can be used at all the store keeps working in memory only (IsOpen() is false).
// Main thread only.
class SettingsStore {
 public:
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool Open(const std::string& dataDir);
  void Close();  // also forgets the values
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
  enum class OpenResult { Ok, Corrupt, Failed };

  OpenResult OpenFile(std::string* reason);
  OpenResult CheckAndLoad(std::string* reason);
  bool MoveAside(std::string* movedTo, std::string* reason);
  void CloseDb();
  void Begin();
  void Commit();
  void Put(std::string_view key, Value value);
  bool Exec(sqlite3_stmt* statement, std::string_view what, std::string_view key,
            const std::function<void(sqlite3_stmt*)>& bind);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  int batchDepth_ = 0;
  bool inTransaction_ = false;
};

// The process-wide store the game uses.
SettingsStore& Prefs();

}  // namespace zorbly
