/*
 * Each event becomes one line of JSON appended to the open file, and is also kept as a record
 * while memory is switched on. One mutex per log covers both, so concurrent senders cannot mix
 * their lines. The shared logs at the end are built on first use, and the destructor closes the
 * file.
 */
#include "platform/io/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/io/Json.h"
#include "platform/io/Log.h"

namespace zorbly {
namespace {

Json ToJson(const ParamValue& value) {
  return std::visit([](const auto& v) { return Json(v); }, value);
}

}  // namespace

EventLog::~EventLog() { CloseFile(); }

std::string EventLog::FormatLine(std::string_view name, const Params& params) {
  Json line = Json::object();
  line["event"] = std::string(name);
  Json& out = line["params"] = Json::object();
  // A repeated key overwrites the earlier value, so the last one wins.
  for (const Param& p : params) out[p.key] = ToJson(p.value);
  return DumpCompact(line);
}

void EventLog::Send(std::string_view name, const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stands before the file check so that records are kept even with no file open.
  if (keep_) records_.push_back(EventRecord{std::string(name), params});
  if (fd_ < 0) return;

  std::string line = FormatLine(name, params);
  line.push_back('\n');
  // O_APPEND and a single write per line: lines stay whole even with other writers.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A short write just loops: if 40 of 60 bytes went out, the next pass sends the other 20. A
    // zero return sets no errno, hence the ENOSPC in the message. Later events still try to write,
    // but fail silently.
    if (n <= 0) {
      if (!writeFailed_) {
        writeFailed_ = true;
        // Lost events are told on stderr, once: one line, not one per event.
        Log::Alert("Events: could not write to " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC) +
                   "; events are being lost (further failures are not reported)");
      }
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool EventLog::OpenFile(const std::string& path) {
  // Called before locking, since CloseFile takes the same non-recursive mutex and would deadlock.
  // If the open then fails, the log is left closed.
  CloseFile();
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code only keeps this from throwing; a missing folder shows up as a failed open
  // below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Alert("Events: could not open " + path + ": " + std::strerror(errno) + "; its events are lost");
    return false;
  }
  fd_ = fd;
  path_ = path;
  writeFailed_ = false;
  return true;
}

void EventLog::CloseFile() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool EventLog::FileOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fd_ >= 0;
}

void EventLog::SetMemory(bool keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  keep_ = keep;
}

const std::vector<EventRecord>& EventLog::Records() const { return records_; }

void EventLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

EventLog& Analytics() {
  static EventLog log;
  return log;
}

EventLog& AppEvents() {
  static EventLog log;
  return log;
}

EventLog& DeviceActions() {
  static EventLog log;
  return log;
}

}  // namespace zorbly
