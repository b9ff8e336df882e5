/*
 * Runs HTTP GET requests on worker threads and reports only whether they finished, their status
 * and an error text; the body is counted and dropped. The WebRequest constructor checks the
 * address, then starts a thread running Transfer, which fills a State shared with the request
 * object. Callers poll isDone and then read error and status. Destroying a request merely flags
 * its worker to stop; finished threads are joined when a later request starts, and the rest by
 * StopAll or at program end.
 */
#include "platform/services/WebRequest.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace zorbly {

// Held by shared_ptr from the request, the worker's thread function and the worker list, so it
// outlives whichever of them goes first.
struct WebRequest::State {
  std::atomic<bool> done{false};
  std::atomic<bool> abandoned{false};
  std::mutex mutex;  // guards error and status until done is set
  std::string error;
  long status = 0;
  // This count and the flag below are used only on the worker's thread, so they need neither the
  // mutex nor atomics.
  size_t bodyBytes = 0;
  bool bodyCapped = false;
};

namespace {

// On until the program says otherwise: tests and tools never leave the machine by accident.
std::atomic<bool> gLoopbackOnly{true};
// Counts refused requests too, since the constructor raises it before checking the address.
std::atomic<long long> gStarted{0};

struct Worker {
  std::thread thread;
  std::shared_ptr<WebRequest::State> state;
};
// Guards the worker list while it is added to, reaped or swapped out. Transfer never takes it.
std::mutex gWorkersMutex;
void StopAndJoin(std::list<Worker>& workers);
// A worker still running when the program ends is stopped and waited for, never left behind.
struct WorkerList {
  std::list<Worker> list;
  ~WorkerList() { StopAndJoin(list); }
};
std::list<Worker>& Workers() {
  static WorkerList workers;
  return workers.list;
}
void StopAndJoin(std::list<Worker>& workers) {
  // All workers are flagged before the first join, so they wind down side by side and the waits do
  // not add up.
  for (Worker& w : workers) w.state->abandoned = true;
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
  workers.clear();
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Scheme and host of a URL through curl's own parser, so the check reads the address exactly
// as the transfer will.
bool SchemeAndHost(const std::string& url, std::string& scheme, std::string& host) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  // Null from the start, so the curl_free calls below are valid even when parsing failed and
  // nothing was handed out.
  char* s = nullptr;
  char* h = nullptr;
  ok = ok && curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
  if (ok) {
    scheme = s;
    host = h;
  }
  curl_free(s);
  curl_free(h);
  curl_url_cleanup(u);
  return ok && !host.empty();
}

size_t OnBody(char*, size_t size, size_t count, void* user) {
  auto* st = static_cast<WebRequest::State*>(user);
  size_t n = size * count;
  // A body of exactly kMaxBodyBytes passes. Returning 0 for a larger one makes curl end with a
  // write error, which Transfer recognises by bodyCapped.
  if (st->bodyBytes + n > WebRequest::kMaxBodyBytes) {
    st->bodyCapped = true;
    return 0;  // stops the transfer; an answer came, so it still counts as one
  }
  st->bodyBytes += n;
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // curl calls this repeatedly during a transfer, and a non-zero result aborts it; this is how an
  // abandoned request ends before its timeout.
  return static_cast<WebRequest::State*>(user)->abandoned.load() ? 1 : 0;
}

void Transfer(const std::string& url, bool loopback, WebRequest::State* st) {
  std::string error;
  long status = 0;
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "cannot start a transfer";
  } else {
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so the transfer cannot be led to an address that was never
    // checked. A 302 is then the final answer and, being below 400, no error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which does not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, WebRequest::kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, WebRequest::kTotalTimeoutMs);
    // Stops early when the server announces too large a body; OnBody covers answers that do not
    // state their size.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(WebRequest::kMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, st);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, st);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "zorbly/" ZORBLY_VERSION);
    if (loopback) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // a proxy would leave the machine
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Both ways of hitting the size limit count as an answer, so the status alone decides: a 200
    // with an oversized body leaves error empty, a 404 gives "HTTP 404".
    const bool capped = (rc == CURLE_WRITE_ERROR && st->bodyCapped) || (rc == CURLE_FILESIZE_EXCEEDED && status > 0);
    if (rc != CURLE_OK && !capped) {
      error = message[0] ? message : curl_easy_strerror(rc);
    } else if (status >= 400) {
      error = "HTTP " + std::to_string(status);
    }
    curl_easy_cleanup(curl);
  }
  {
    std::lock_guard<std::mutex> lock(st->mutex);
    st->error = error;
    st->status = status;
  }
  // Set last, after error and status are stored, so a caller that sees isDone return true also
  // finds the final values.
  st->done = true;
}

// Joins the workers that have finished, so threads do not pile up over a long session.
void ReapFinished() {
  std::lock_guard<std::mutex> lock(gWorkersMutex);
  auto& workers = Workers();
  for (auto it = workers.begin(); it != workers.end();) {
    // Only workers that have set done are joined, which is nearly the last thing they do, so the
    // wait under the lock is short.
    if (it->state->done.load()) {
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

WebRequest::WebRequest(const std::string& url) : url_(url), state_(std::make_shared<State>()) {
  ++gStarted;
  std::string refused;
  if (!WebRequests::IsAllowedURL(url)) {
    refused = "refused: only http and https addresses are requested";
  } else if (gLoopbackOnly.load() && !WebRequests::IsLoopbackURL(url)) {
    refused = "refused: this run only requests loopback addresses (127.0.0.1, localhost)";
  }
  if (!refused.empty()) {
    // Written without the mutex because no worker exists yet. The request is born finished and no
    // thread is started.
    state_->error = refused;
    state_->done = true;
    return;
  }
  GlobalInit();
  ReapFinished();
  const bool loopback = WebRequests::IsLoopbackURL(url);
  std::shared_ptr<State> st = state_;
  try {
    // Held across both starting the thread and listing it, so StopAll cannot swap the list in
    // between and miss a running worker.
    std::lock_guard<std::mutex> lock(gWorkersMutex);
    Workers().push_back(Worker{std::thread([url, loopback, st] { Transfer(url, loopback, st.get()); }), st});
  } catch (const std::exception& e) {
    state_->error = std::string("cannot start the request: ") + e.what();
    state_->done = true;
  }
}

WebRequest::~WebRequest() {
  // Does not wait: the worker keeps its own reference to the state and stops at its next progress
  // call.
  if (state_) state_->abandoned = true;
}

bool WebRequest::isDone() const { return state_->done.load(); }

std::string WebRequest::error() const {
  // Before the request is done this gives an empty text, which by itself does not mean success;
  // check isDone first.
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->error;
}

long WebRequest::status() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->status;
}

namespace WebRequests {

void SetLoopbackOnly(bool on) { gLoopbackOnly = on; }
bool loopbackOnly() { return gLoopbackOnly.load(); }
long long startedCount() { return gStarted.load(); }

bool IsAllowedURL(const std::string& url) {
  std::string scheme, host;
  if (!SchemeAndHost(url, scheme, host)) return false;
  return scheme == "http" || scheme == "https";
}

bool IsLoopbackURL(const std::string& url) {
  std::string scheme, host;
  if (!SchemeAndHost(url, scheme, host)) return false;
  if (host == "localhost" || host == "[::1]") return true;
  in_addr a{};
  // Names other than localhost are not resolved, so one that points to this machine still counts
  // as outside.
  if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;  // only dotted quads
  return (ntohl(a.s_addr) >> 24) == 127;
}

void StopAll() {
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(gWorkersMutex);
    // The workers are moved out under the lock and joined after it is released, so a slow one does
    // not block other threads starting requests. The shared list is left empty and usable.
    workers.swap(Workers());
  }
  StopAndJoin(workers);
}

}  // namespace WebRequests

}  // namespace zorbly
