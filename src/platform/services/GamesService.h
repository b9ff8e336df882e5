#pragma once
// The games service on this desktop: the local player is always signed in, and the scores
// posted to each leaderboard are kept in `games.sqlite3` in the data folder,
//   scores(leaderboard TEXT NOT NULL, score INTEGER NOT NULL, at TEXT NOT NULL)
// (`at` is the device clock's UTC time, "2026-01-01T00:00:00Z"). The file is kept like the
// settings store: WAL, synchronous=FULL, one committed transaction per posted score, and a
// damaged file is moved aside with a message on stderr and a fresh one started.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/SqliteFile.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zorbly {

class GamesService {
 public:
  struct Score {
    std::string leaderboard;
    int64_t score = 0;
    std::string at;
  };

  GamesService() = default;
  ~GamesService();
  GamesService(const GamesService&) = delete;
  GamesService& operator=(const GamesService&) = delete;

  // False when no file could be used (already alerted); posts then fail until the next Open.
  bool Open(const std::string& dataDir);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }

  // The local player; always succeeds.
  bool Authenticate();
  bool authenticated() const { return authenticated_; }
  int logins() const { return logins_; }  // authentications in this process

  // Keeps one score; true once it is committed to the file.
  bool ReportScore(int64_t score, const std::string& leaderboard);
  // The best scores of one board, highest first (the earlier of two equal ones first).
  std::vector<Score> TopScores(const std::string& leaderboard, size_t limit) const;
  // Every score of every board, in the order posted (tests, dumps).
  std::vector<Score> AllScores() const;

 private:
  sqlite_file::OpenResult OpenFile(std::string* reason);
  void CloseDb();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool authenticated_ = false;
  int logins_ = 0;
};

// The process-wide games service the game uses.
GamesService& Games();

}  // namespace zorbly
