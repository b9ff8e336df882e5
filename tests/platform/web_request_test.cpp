// Web requests: what is refused before any connection, and how answers, silence and refusals
// on the loopback end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "local_http_server.h"
#include "platform/services/WebRequest.h"

namespace zorbly {
namespace {

// Waits (in real time) until the request completes; false after `seconds`.
bool Finish(const WebRequest& r, double seconds = 10) {
  // The deadline uses the steady clock, so a change of the system time can neither cut the wait
  // short nor stretch it.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Completion is tested before the deadline, so a request that is already done returns true even
  // when `seconds` is 0.
  while (!r.isDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The loopback-only switch is static and outlives a single test, so it is set both before and
// after each one; a test that turns it off cannot affect the next.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { WebRequests::SetLoopbackOnly(true); }
  void TearDown() override { WebRequests::SetLoopbackOnly(true); }
};

TEST_F(WebRequestTest, RefusedAddressesCompleteAtOnceWithAReason) {
  // `reason` is a fragment searched for in the error text, so the rest of the wording may change
  // freely. The last row starts like a loopback address but is a host name under example.com,
  // which a plain prefix comparison would let through.
  struct Case {
    const char* url;
    const char* reason;
  } cases[] = {
      {"file:///etc/passwd", "only http and https"},
      {"ftp://127.0.0.1/", "only http and https"},
      {"gopher://127.0.0.1/", "only http and https"},
      {"not a url", "only http and https"},
      {"", "only http and https"},
      {"https://www.example.com/", "loopback"},
      {"http://10.0.0.1/", "loopback"},
      {"http://127.0.0.1.example.com/", "loopback"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The counter is shared by all requests, so only the difference is meaningful: a refused
    // request must still raise it by exactly one.
    long long before = WebRequests::startedCount();
    WebRequest r(c.url);
    // There is no call to Finish here on purpose: the request has to be complete when its
    // constructor returns.
    EXPECT_TRUE(r.isDone()) << "a refused address must not wait for anything";
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
    EXPECT_EQ(r.status(), 0);
    EXPECT_EQ(WebRequests::startedCount(), before + 1);
  }
}

TEST_F(WebRequestTest, WhatCountsAsLoopback) {
  struct Case {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8080/", true},  {"http://127.1.2.3/", true},        {"http://localhost/", true},
      {"http://[::1]:9/", true},         {"https://128.0.0.1/", false},      {"http://1.127.0.0/", false},
      {"http://example.com/", false},    {"http://localhost.evil.test/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WebRequests::IsLoopbackURL(c.url), c.loopback) << c.url;
}

TEST_F(WebRequestTest, OutcomesOnTheLoopback) {
  test::LocalHttpServer ok(test::LocalHttpServer::Mode::Answer, 200, "hello");
  test::LocalHttpServer missing(test::LocalHttpServer::Mode::Answer, 404, "gone");
  test::LocalHttpServer failing(test::LocalHttpServer::Mode::Answer, 503, "busy");
  test::LocalHttpServer moved(test::LocalHttpServer::Mode::Answer, 301, "");
  // Larger than the cap: the read stops at the cap and the answer still counts.
  test::LocalHttpServer huge(test::LocalHttpServer::Mode::Answer, 200, std::string(WebRequest::kMaxBodyBytes * 3, 'x'));
  test::ClosedPort closed;
  // `success` means an empty error, not a 2xx status: 301 passes, whereas 404 and 503 set an error
  // yet keep their status. With no answer at all the status stays 0.
  struct Case {
    std::string url;
    bool success;
    long status;
  } cases[] = {
      {ok.Url(), true, 200},     {missing.Url(), false, 404}, {failing.Url(), false, 503},
      {moved.Url(), true, 301},  {huge.Url(), true, 200},     {closed.Url(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest r(c.url);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.error().empty(), c.success) << r.error();
    EXPECT_EQ(r.status(), c.status);
  }
}

TEST_F(WebRequestTest, AnAbandonedRequestDoesNotHoldAnything) {
  test::LocalHttpServer silent(test::LocalHttpServer::Mode::Hang);
  auto start = std::chrono::steady_clock::now();
  {
    auto r = std::make_unique<WebRequest>(silent.Url());
    // The pause gives the request time to get under way, so that it is dropped while waiting on
    // the silent server.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(r->isDone());
  }  // abandoned here, never waited for
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The worker notices and stops well before its own time-out.
  WebRequests::StopAll();
  // Still measured from `start`, so the bound covers the pause, the destructor and StopAll
  // together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WebRequest::kTotalTimeoutMs / 2));
}

TEST_F(WebRequestTest, ASilentServerEndsInTheRequestsOwnTimeOut) {
  test::LocalHttpServer silent(test::LocalHttpServer::Mode::Hang);
  WebRequest r(silent.Url());
  // The limit is converted from milliseconds to seconds, with 5 seconds of slack so that the
  // request's own time-out fires before Finish gives up.
  ASSERT_TRUE(Finish(r, WebRequest::kTotalTimeoutMs / 1000.0 + 5));
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(r.status(), 0);
}

}  // namespace
}  // namespace zorbly
