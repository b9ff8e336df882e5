#pragma once
// One running game per data folder: an exclusive advisory lock (flock) on `zorbly.lock` in
// the folder, held until Release or the end of the process. A second copy of the game finds
// the lock taken and stops before it opens the store, so two copies never overwrite each
// other's progress. The lock goes with the process however it ends, a crash included.
#include <string>

namespace zorbly {

class DataFolderLock {
 public:
  enum class Result { Locked, HeldElsewhere, Failed };

  DataFolderLock() = default;
  ~DataFolderLock() { Release(); }
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock without waiting. On HeldElsewhere or Failed, *why says what happened.
  Result Acquire(const std::string& dataDir, std::string* why);
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace zorbly
