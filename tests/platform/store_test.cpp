/*
 * Exercises a typed key-value store kept in a SQLite file, mostly from two sides: values go in
 * through the store, and a separate connection then reads the file, so a check of what was saved
 * does not rest on the store's own memory. The later tests put something in the way, such as a
 * killed process, a damaged file, a folder that cannot be created or a lock held elsewhere, and
 * check what is kept, moved aside or reported. Messages are only seen by a LogCapture that is
 * alive when the store logs them, so its place in a test matters.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>

#include "io_test_util.h"
#include "platform/io/LogCapture.h"
#include "platform/store/SettingsStore.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

// Runs SQL on the store's file the way another program would.
std::vector<std::vector<std::string>> Query(const std::string& file, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE lets the same helper build database files from nothing for the corruption
  // cases.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    // SQLite can hand back a handle even when opening fails, and it still has to be closed;
    // closing a null one does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = sql.c_str();
  // Prepare compiles one statement and moves tail past it, so "CREATE ...; INSERT ..." takes two
  // rounds. The rows of all statements end up in one list.
  while (*tail) {
    if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      break;
    }
    // SQLite gives a null statement without an error when only blanks or a comment remain.
    if (!stmt) break;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        // The byte count keeps text with a NUL inside whole. A null pointer here means an SQL
        // NULL, which is shown as the word NULL.
        row.emplace_back(t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, i))
                           : "NULL");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// "settings.sqlite3.corrupt-YYYYMMDDTHHMMSSZ", optionally followed by "-N".
bool IsAsideName(const std::string& name, bool withCounter) {
  const std::string prefix = "settings.sqlite3.corrupt-";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  // A 'd' stands for one digit and any other character for itself, so the stamp is always 16
  // characters long.
  const std::string shape = "ddddddddTddddddZ";
  if (rest.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The cast is needed because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(rest[i])) != 0 : rest[i] == shape[i];
    if (!ok) return false;
  }
  std::string counter = rest.substr(shape.size());
  // The two modes exclude each other: a bare stamp passes only without withCounter, and a stamp
  // with "-2" passes only with it. A lone "-" passes in neither.
  if (counter.empty()) return !withCounter;
  if (counter.size() < 2 || counter[0] != '-') return false;
  for (size_t i = 1; i < counter.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(counter[i]))) return false;
  }
  return withCounter;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp.Path().empty()); }
  // The fixture does not create this folder, so a test that opens the store here also relies on
  // Open to make it. Tests that plant files first have to create it themselves.
  std::string DataDir() const { return tmp / "data"; }
  std::string File() const { return tmp / "data/settings.sqlite3"; }

  test::TempDir tmp;
};

TEST_F(SettingsStoreTest, CreatesTheSchemaAndStoresKinds) {
  SettingsStore store;
  // None of the three folder levels exists yet, so Open must create the whole chain.
  const std::string nested = tmp / "a/b/data";
  ASSERT_TRUE(store.Open(nested));
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(store.Path(), nested + "/settings.sqlite3");
  store.SetInt("Coins", 120);
  store.SetFloat("Volume", 0.75f);
  store.SetString("Levels", "[1,2]");

  auto schema = Query(store.Path(), "SELECT sql FROM sqlite_master WHERE name = 'prefs'");
  ASSERT_EQ(schema.size(), 1u);
  EXPECT_NE(schema[0][0].find("kind TEXT NOT NULL CHECK (kind IN ('int','float','text'))"), std::string::npos);
  // WAL mode is recorded in the database file, so a new connection reports it too.
  EXPECT_EQ(Query(store.Path(), "PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
  // typeof shows how SQLite really stored each value, which the kind column alone would not prove.
  // 0.75 is exact in binary and so prints without stray digits.
  EXPECT_EQ(Query(store.Path(), "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"Coins", "int", "integer", "120"},
                                                   {"Levels", "text", "text", "[1,2]"},
                                                   {"Volume", "float", "real", "0.75"}}));
}

TEST_F(SettingsStoreTest, TypedReadsFollowTheStoredKind) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("i", 5);
  store.SetFloat("f", 0.1f);
  store.SetString("s", "12");

  EXPECT_EQ(store.GetInt("i", -1), 5);
  EXPECT_EQ(store.GetFloat("i", -1), 5.0f);  // an int reads as a float
  EXPECT_EQ(store.GetString("i", "def"), "def");
  // Exact comparison is fine although 0.1 has no exact binary form: a float widened to a double
  // and narrowed again comes back unchanged.
  EXPECT_EQ(store.GetFloat("f", -1), 0.1f);
  // A float is not cut down to an int, which would give 0 here; the default comes back instead.
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetString("s"), "12");
  EXPECT_EQ(store.GetInt("s", -1), -1);  // text is not converted
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(store.KindOf("i"), "int");
  EXPECT_EQ(store.KindOf("f"), "float");
  EXPECT_EQ(store.KindOf("s"), "text");
  EXPECT_EQ(store.KindOf("missing"), std::nullopt);

  store.SetString("i", "now text");  // a set replaces the kind too
  EXPECT_EQ(store.KindOf("i"), "text");
  EXPECT_EQ(store.GetInt("i", -1), -1);

  EXPECT_TRUE(store.HasKey("f"));
  store.DeleteKey("f");
  EXPECT_FALSE(store.HasKey("f"));
  EXPECT_EQ(store.GetFloat("f", 2.5f), 2.5f);
  store.DeleteKey("never there");

  LogCapture capture;
  // NaN cannot be kept in this table, as SQLite turns it into NULL and value is NOT NULL. The key
  // already holds text, so the check below shows that a refused write changes neither value nor
  // kind.
  store.SetFloat("s", std::nanf(""));
  EXPECT_FALSE(capture.errors.empty());
  EXPECT_EQ(store.GetString("s"), "12") << "a refused write leaves the old value";
}

TEST_F(SettingsStoreTest, ReopenSeesEveryWriteAndDelete) {
  // The length must be given, or the string would end at the NUL and be just "a".
  const std::string withNul("a\0b", 3);
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetFloat("third", 1.0f / 3.0f);
    store.SetFloat("big", 3.4e38f);
    store.SetString("unicode", "Zörbly ⚽");
    store.SetString("", "empty key");
    store.SetString("empty", "");
    store.SetString(withNul, withNul);
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    store.SetInt("replaced", 1);
    store.SetFloat("replaced", 2.5f);
    store.Close();
    EXPECT_FALSE(store.HasKey("min")) << "Close forgets the values";
  }
  // A second store object has nothing in memory from the first, so all it returns below was read
  // from the file.
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("min"), INT_MIN);
  EXPECT_EQ(store.GetInt("max"), INT_MAX);
  EXPECT_EQ(store.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(store.GetFloat("big"), 3.4e38f);
  EXPECT_EQ(store.GetString("unicode"), "Zörbly ⚽");
  EXPECT_EQ(store.GetString(""), "empty key");
  EXPECT_TRUE(store.HasKey("empty"));
  // A stored empty string is a value, so the default is not used; only a missing key gives "def".
  EXPECT_EQ(store.GetString("empty", "def"), "");
  EXPECT_EQ(store.GetString(withNul), withNul);
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.KindOf("replaced"), "float");
  EXPECT_EQ(store.GetFloat("replaced"), 2.5f);

  store.DeleteAll();
  store.Close();
  // Reopening shows that DeleteAll emptied the file and not just the values in memory.
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_FALSE(store.HasKey("max"));
  EXPECT_EQ(Query(store.Path(), "SELECT count(*) FROM prefs"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(SettingsStoreTest, KeysAndValuesWithSqlAreStoredVerbatim) {
  // Each text serves as key and as value. They hold quotes, a statement terminator, a parameter
  // mark, wildcards and a backslash, which would break or change a statement if they were pasted
  // into it.
  const std::string texts[] = {"it's", "\"quoted\"", "x'); DROP TABLE prefs; --", "?1", "%_*", "\\n"};
  {
    // This store is never closed by hand; it goes out of scope, so the writes must be in the file
    // without a call to Close.
    SettingsStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    for (const std::string& t : texts) store.SetString(t, t + " value");
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  for (const std::string& t : texts) EXPECT_EQ(store.GetString(t), t + " value") << t;
  // A count equal to the number of texts shows that the table survived and that no two keys were
  // merged.
  EXPECT_EQ(Query(File(), "SELECT count(*) FROM prefs"),
            (std::vector<std::vector<std::string>>{{std::to_string(std::size(texts))}}));
}

// A child writes keys and acknowledges each one after its set returns; the parent kills it
// mid-stream. Every acknowledged key must be in the file afterwards.
TEST_F(SettingsStoreTest, AcknowledgedWritesSurviveAKill) {
  // fds[0] is the reading end, kept by the parent, and fds[1] the writing end, kept by the child.
  // Each side closes the end it does not use.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    SettingsStore store;
    // _exit skips the exit handlers and buffered output the child inherited from the test program.
    // The codes 3 and 4 tell a failed open from a failed write in the status printed below.
    if (!store.Open(DataDir())) ::_exit(3);
    // The bound only stops a child that is never killed; the parent means to kill it long before.
    for (int i = 0; i < 1000000; ++i) {
      std::string key = "k" + std::to_string(i);
      // Kind and value follow from the number alone, so the parent can work out what to expect
      // from an acknowledgement: 4 means k4 is the int 28, and 5 means k5 is the text v5.
      if (i % 2 == 0) {
        store.SetInt(key, i * 7);
      } else {
        store.SetString(key, "v" + std::to_string(i));
      }
      std::string ack = std::to_string(i) + "\n";
      // This must stay after the set. Sent earlier, it would acknowledge a write that the kill
      // could still cut off.
      if (::write(fds[1], ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) ::_exit(4);
    }
    ::_exit(0);
  }
  ::close(fds[1]);

  std::vector<int> acked;
  std::string pending;
  bool killed = false;
  char buffer[4096];
  // The parent has closed its writing end by now. Otherwise the pipe would still have a writer
  // after the child's death and read would wait forever instead of reporting the end.
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EOF once the child is gone and the pipe is drained
    pending.append(buffer, static_cast<size_t>(n));
    // A read may stop in the middle of a line, so only text up to a newline is parsed; if "29"
    // arrives first and "9\n" later, the result is one 299.
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      acked.push_back(std::stoi(pending.substr(0, nl)));
    }
    // Reading goes on after the kill: acknowledgements still in the pipe were sent after their
    // sets returned, so they count as well.
    if (!killed && acked.size() >= 300) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  ::close(fds[0]);
  int status = 0;
  // Waiting for the child also makes sure its file locks are gone before the store is opened
  // again.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child should have been killed mid-stream, status " << status;
  ASSERT_GE(acked.size(), 300u);

  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  for (int i : acked) {
    std::string key = "k" + std::to_string(i);
    if (i % 2 == 0) {
      ASSERT_EQ(store.GetInt(key, -1), i * 7) << key << " of " << acked.size() << " acknowledged";
    } else {
      ASSERT_EQ(store.GetString(key), "v" + std::to_string(i)) << key << " of " << acked.size();
    }
  }
}

// A batch (a new profile, say) reaches the file in one transaction at the end of the
// outermost batch; until then the file holds none of it, while the store reads it back.
TEST_F(SettingsStoreTest, ABatchReachesTheFileWholeWhenTheOutermostBatchEnds) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  // Saved before the batch begins, so the file has an old value that the batch must not disturb
  // until it ends.
  store.SetInt("Before", 1);
  const std::string keys = "SELECT key FROM prefs ORDER BY key";
  {
    SettingsStore::Batch batch(store);
    store.SetInt("A", 2);
    {
      // The end of the inner batch must not commit anything; the queries after its scope still
      // find only Before, with the value 1.
      SettingsStore::Batch inner(store);
      store.SetString("B", "x");
      store.SetInt("Before", 3);
    }
    EXPECT_EQ(store.GetInt("A"), 2);
    EXPECT_EQ(store.GetString("B"), "x");
    EXPECT_EQ(Query(File(), keys), (std::vector<std::vector<std::string>>{{"Before"}}));
    // The store already answers 3 for Before, while another connection still sees 1.
    EXPECT_EQ(Query(File(), "SELECT value FROM prefs"), (std::vector<std::vector<std::string>>{{"1"}}));
  }
  EXPECT_EQ(Query(File(), keys), (std::vector<std::vector<std::string>>{{"A"}, {"B"}, {"Before"}}));
  store.SetInt("After", 4);  // single writes go straight through again
  EXPECT_EQ(Query(File(), "SELECT value FROM prefs WHERE key = 'After'"),
            (std::vector<std::vector<std::string>>{{"4"}}));
  store.Close();
  SettingsStore again;
  ASSERT_TRUE(again.Open(DataDir()));
  EXPECT_EQ(again.GetInt("Before"), 3);
  EXPECT_EQ(again.GetString("B"), "x");
}

// Each case leaves something at settings.sqlite3 that must not be taken for a store.
struct CorruptCase {
  const char* name;
  // Builds the damaged file at the given path, in a folder that must already exist.
  std::function<void(const std::string& file)> make;
};

void MakeDb(const std::string& file, const char* sql) { Query(file, sql); }

// The cases go from a file that is no database, through databases with the wrong layout, to the
// right layout with bad contents, so looking at the file header alone cannot catch them all.
const CorruptCase kCorruptCases[] = {
    {"garbage bytes", [](const std::string& f) { test::WriteBytes(f, std::string(5000, '\x5a') + "not sqlite"); }},
    {"wrong columns", [](const std::string& f) { MakeDb(f, "CREATE TABLE prefs(key, value); INSERT INTO prefs VALUES('a', 1)"); }},
    {"prefs is a view", [](const std::string& f) { MakeDb(f, "CREATE VIEW prefs AS SELECT 1 AS key, 'int' AS kind, 2 AS value"); }},
    {"value of the wrong kind",
     [](const std::string& f) {
       // SQLite accepts this row, because the CHECK covers only the kind column and value has no
       // declared type. The mismatch between 'int' and 'many' shows only when the row itself is
       // examined.
       MakeDb(f,
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), "
              "value NOT NULL); INSERT INTO prefs VALUES('Coins', 'int', 'many')");
     }},
    {"damaged page",
     [](const std::string& f) {
       // 300 rows of 200 characters on 1024-byte pages need far more than eight pages, so there
       // are table pages well beyond the first one to damage.
       MakeDb(f,
              "PRAGMA page_size=1024; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
              "('int','float','text')), value NOT NULL);"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
              "INSERT INTO prefs SELECT 'key' || i, 'text', printf('%.200c', 'x') FROM n");
       std::string bytes = test::ReadBytes(f);
       ASSERT_GT(bytes.size(), 8u * 1024);
       // Bytes 3072 to 3135 are the start of the fourth page. The first page, with the file
       // header, stays intact, so the file still looks like a database until that page is read.
       for (size_t i = 3 * 1024; i < 3 * 1024 + 64; ++i) bytes[i] = '\xff';  // a b-tree page header
       test::WriteBytes(f, bytes);
     }},
};

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // With and without a -wal beside it: a present WAL changes how SQLite opens the file.
  for (bool withWal : {false, true}) {
    for (const CorruptCase& c : kCorruptCases) {
      SCOPED_TRACE(testing::Message() << c.name << (withWal ? " with a -wal file" : ""));
      // Each combination starts with an empty folder, so the single moved file counted below must
      // come from this round.
      fs::remove_all(DataDir());
      fs::create_directories(DataDir());
      c.make(File());
      if (withWal) test::WriteBytes(File() + "-wal", "stale wal");  // must go along, never be replayed
      // Read after the damage and before Open, since Open is what moves the file.
      const std::string original = test::ReadBytes(File());

      LogCapture capture;
      SettingsStore store;
      ASSERT_TRUE(store.Open(DataDir()));
      EXPECT_TRUE(store.IsOpen());
      // "Coins" and "a" are the keys planted by the bad tables; nothing from a rejected file may
      // show up in the new store.
      EXPECT_FALSE(store.HasKey("Coins"));
      EXPECT_FALSE(store.HasKey("a"));

      std::vector<std::string> aside;
      for (const auto& entry : fs::directory_iterator(DataDir())) {
        std::string name = entry.path().filename().string();
        // Both name forms are accepted. A moved WAL file is not counted, because "-wal" after the
        // stamp is not a number.
        if (IsAsideName(name, false) || IsAsideName(name, true)) aside.push_back(name);
      }
      ASSERT_EQ(aside.size(), 1u);
      const std::string moved = DataDir() + "/" + aside[0];
      EXPECT_EQ(test::ReadBytes(moved), original) << "the moved file must be exactly as found";
      if (withWal) {
        EXPECT_EQ(test::ReadBytes(moved + "-wal"), "stale wal");
      }
      // One message has to name both the old path and the new one, so that a user can find the
      // moved file.
      ASSERT_EQ(capture.errors.size(), 1u);
      EXPECT_NE(capture.errors[0].find(File()), std::string::npos) << capture.errors[0];
      EXPECT_NE(capture.errors[0].find(moved), std::string::npos) << capture.errors[0];

      // The replacement must be a working store on disk, not a fallback in memory, so a value has
      // to survive closing and opening again.
      store.SetInt("Coins", 3);
      store.Close();
      ASSERT_TRUE(store.Open(DataDir()));
      EXPECT_EQ(store.GetInt("Coins"), 3);
    }
  }
}

// Builds the stamp in UTC in the form that IsAsideName checks; its 16 characters and the
// terminator fit the buffer easily.
std::string StampAt(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

TEST_F(SettingsStoreTest, MovingAsideNeverOverwritesAnEarlierCopy) {
  fs::create_directories(DataDir());
  // Earlier copies for every second this test could run in.
  std::time_t now = std::time(nullptr);
  // This takes the plain name for 32 seconds in a row, so whichever second Open uses, its first
  // choice of name already exists.
  for (std::time_t t = now - 1; t <= now + 30; ++t) {
    test::WriteBytes(File() + ".corrupt-" + StampAt(t), "earlier copy");
  }
  test::WriteBytes(File(), "garbage, not a database at all...............................");

  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  for (std::time_t t = now - 1; t <= now + 30; ++t) {
    EXPECT_EQ(test::ReadBytes(File() + ".corrupt-" + StampAt(t)), "earlier copy");
  }
  int withCounter = 0;
  for (const auto& entry : fs::directory_iterator(DataDir())) {
    std::string name = entry.path().filename().string();
    // The copy without a counter counts as the first, so the next one for the same second ends in
    // -2.
    if (IsAsideName(name, true) && name.substr(name.size() - 2) == "-2") {
      ++withCounter;
      EXPECT_EQ(test::ReadBytes(entry.path().string()).substr(0, 8), "garbage,");
    }
  }
  EXPECT_EQ(withCounter, 1);
}

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemory) {
  // A plain file in place of a parent folder makes creating the folder fail whatever rights the
  // test runs with, which permission bits would not do for root.
  test::WriteBytes(tmp / "blocker", "a file where the folder should be");
  LogCapture capture;
  SettingsStore store;
  EXPECT_FALSE(store.Open(tmp / "blocker/data"));
  EXPECT_FALSE(store.IsOpen());
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("blocker/data"), std::string::npos);
  store.SetInt("Coins", 9);
  store.SetString("Name", "ball");
  EXPECT_EQ(store.GetInt("Coins"), 9);
  EXPECT_EQ(store.GetString("Name"), "ball");
  EXPECT_EQ(capture.errors.size(), 1u) << "memory-only writes are not errors each time";
}

// Another connection holds the write lock, as a second program would.
class HeldLock {
 public:
  // BEGIN EXCLUSIVE takes the write lock at once, without having to write anything. The checks are
  // EXPECT because the ASSERT macros return from the function, which a constructor does not allow.
  explicit HeldLock(const std::string& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldLock() { Release(); }
  // Clearing db_ makes a second call harmless, so a test can release the lock early and the
  // destructor can still call this.
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Both texts must occur in the same line. The default for b is empty and is found in every string,
// so then only a decides.
bool Mentions(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
  for (const auto& l : lines)
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

TEST_F(SettingsStoreTest, FailedSavesStayUnsavedAndAreWrittenOnceTheLockIsGone) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Coins", 1);
  store.SetInt("Old", 5);
  const std::string all = "SELECT key, value FROM prefs ORDER BY key";
  using Rows = std::vector<std::vector<std::string>>;

  HeldLock lock(File());
  {
    LogCapture capture;
    store.SetInt("Coins", 2);
    store.SetString("Name", "ball");
    store.DeleteKey("Old");
    {
      SettingsStore::Batch batch(store);  // a batch that cannot commit keeps its values too
      store.SetInt("Best", 7);
    }
    EXPECT_EQ(store.GetInt("Coins"), 2);
    EXPECT_FALSE(store.HasKey("Old"));
    // The four are Coins, Name, the deletion of Old, and Best from the batch: a deletion counts as
    // a change of its own.
    EXPECT_EQ(store.UnsavedCount(), 4u);
    // The first failure says what is unsaved and why; the ones after it do not repeat it.
    ASSERT_FALSE(capture.errors.empty());
    EXPECT_TRUE(Mentions(capture.errors, "could not save 'Coins'", "locked")) << capture.errors[0];
    store.RetryUnsaved(0);
    EXPECT_EQ(store.UnsavedCount(), 4u);
  }
  lock.Release();
  // With the lock gone but no retry yet, the file must still hold the old rows, so none of the
  // failed changes got in part way.
  EXPECT_EQ(Query(File(), all), (Rows{{"Coins", "1"}, {"Old", "5"}}));

  LogCapture capture;
  store.RetryUnsaved(0.5);  // too soon after the last try
  EXPECT_EQ(store.UnsavedCount(), 4u);
  // At 1.5 enough time has passed since the last try, and all four changes are written in one go.
  store.RetryUnsaved(1.5);
  EXPECT_EQ(store.UnsavedCount(), 0u);
  EXPECT_TRUE(Mentions(capture.errors, "saved the 4 change(s)"));
  // Old is gone, so the retry carried out the deletion as well as the sets.
  EXPECT_EQ(Query(File(), all), (Rows{{"Best", "7"}, {"Coins", "2"}, {"Name", "ball"}}));
  EXPECT_TRUE(store.Close());
}

TEST_F(SettingsStoreTest, TheNextSetCarriesEarlierFailedOnesInItsTransaction) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  {
    HeldLock lock(File());
    store.SetInt("Coins", 3);
    // The order matters: the failed 3 is wiped by this call and only the later 4 may reach the
    // file.
    store.DeleteAll();  // not on disk either
    store.SetInt("Coins", 4);
  }
  // No retry is called here; an ordinary set has to bring the earlier changes along with its own.
  store.SetInt("Login", 2);
  EXPECT_EQ(store.UnsavedCount(), 0u);
  EXPECT_EQ(Query(File(), "SELECT key, value FROM prefs ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"Coins", "4"}, {"Login", "2"}}));
}

TEST_F(SettingsStoreTest, CloseSaysWhenUnsavedValuesAreLost) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Coins", 1);
  HeldLock lock(File());  // held past Close's wait: the value cannot reach the file
  store.SetInt("Coins", 9);
  LogCapture capture;
  // False tells the caller that something was not saved, and the message must name the key.
  EXPECT_FALSE(store.Close());
  EXPECT_TRUE(Mentions(capture.errors, "'Coins'", "lost"));
  lock.Release();
  ASSERT_TRUE(store.Open(DataDir()));
  // The store returns to 1, the last value that reached the file; the 9 must not linger in the
  // same object after Close.
  EXPECT_EQ(store.GetInt("Coins"), 1);
  EXPECT_TRUE(store.Close());
}

}  // namespace
}  // namespace zorbly
