/*
 * Opens or creates the lock file, tries a non-blocking exclusive flock on it, and stores the
 * descriptor in fd_ only once the lock is granted, so held() is true only while this object owns
 * the lock.
 */
#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zorbly {

DataFolderLock::Result DataFolderLock::Acquire(const std::string& dataDir, std::string* why) {
  // A lock still held through an earlier descriptor would make the flock below fail against this
  // same object.
  Release();
  path_ = (std::filesystem::path(dataDir) / "zorbly.lock").string();
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = "cannot open " + path_ + ": " + std::strerror(errno);
    return Result::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved at once because close may change errno.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      *why = "another copy of the game is using the data folder " + dataDir + " (" + path_ + " is locked)";
      return Result::HeldElsewhere;
    }
    *why = "cannot lock " + path_ + ": " + std::strerror(err);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Locked;
}

void DataFolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace zorbly
