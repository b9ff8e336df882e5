#pragma once
// HTTP GET requests made on a worker thread with libcurl; the caller polls isDone() from the
// frame loop (a routine's WaitUntil), so nothing of the game runs off the main thread.
//
// Safety: only http and https, no redirects followed, the body is read up to kMaxBodyBytes and
// then dropped (its content is never looked at), connection and whole-request time-outs, no
// proxy for loopback hosts. While the loopback-only rule is on (headless and test runs unless
// they ask to go online) a request to any other host is refused without touching the network.
#include <memory>
#include <string>
#include <vector>

namespace zorbly {

class WebRequest {
 public:
  static constexpr long kConnectTimeoutMs = 4000;
  static constexpr long kTotalTimeoutMs = 10000;
  static constexpr size_t kMaxBodyBytes = 256 * 1024;

  // Starts the request at once. An address the rules refuse completes at once with an error.
  explicit WebRequest(const std::string& url);
  // Abandons a request still in flight: the worker stops at its next chance and its result is
  // dropped; this does not wait for it.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  bool isDone() const;
  // After isDone(): empty on success (any answer below HTTP 400), else what went wrong.
  std::string error() const;
  long status() const;  // the HTTP status, 0 when no answer came

  struct State;

 private:
  std::string url_;
  std::shared_ptr<State> state_;
};

namespace WebRequests {
// Only 127.0.0.0/8, [::1] and localhost may be asked while this is on. On by default; the
// program turns it off for a player's windowed game or when a run asks to go online.
void SetLoopbackOnly(bool on);
bool loopbackOnly();
bool IsLoopbackURL(const std::string& url);
// http:// or https:// with a host; anything else is refused.
bool IsAllowedURL(const std::string& url);
// Requests started so far in this process (tests and dumps).
long long startedCount();
// Asks every worker still running to stop and waits for them (end of the program).
void StopAll();
}  // namespace WebRequests

}  // namespace zorbly
