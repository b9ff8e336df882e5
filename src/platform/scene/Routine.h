#pragma once
// Timed routines: coroutines owned by a component and stepped by the scene once per frame.
//
//   Routine Blink() { while (true) { co_await WaitSeconds(0.5f); label->SetActive(!label->activeSelf()); } }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first co_await. It may co_await another Routine,
// which then runs in place and hands control back when it returns.
#include <exception>
#include <functional>
#include <utility>

#include "platform/scene/Coro.h"

namespace zorbly {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;           // scaled or real time to reach
  long long requestFrame = 0; // never resumes in the frame that asked to wait (but end of frame)
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait* wait = nullptr;       // the root's wait state, shared by nested routines
    Handle* leaf = nullptr;            // the root's pointer to the innermost running routine
    Handle parent{};
    RoutineWait ownWait;
    Handle ownLeaf{};
    bool done = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coro::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto& p = h.promise();
        p.done = true;
        if (p.parent) {
          *p.leaf = p.parent;
          return p.parent;
        }
        return coro::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a nested routine: it runs at once in place of the caller.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<P> caller) noexcept {
    auto& cp = caller.promise();
    auto& mp = h_.promise();
    mp.parent = Handle::from_address(caller.address());
    mp.wait = cp.wait;
    mp.leaf = cp.leaf;
    *mp.leaf = h_;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  Handle h_{};
};

// Awaitables. Each writes the wait into the root routine's state.
namespace detail {
long long CurrentFrame();
double CurrentTime();
double CurrentRealTime();
struct WaitAwaiter {
  RoutineWait w;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { *h.promise().wait = std::move(w); }
  void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter NextFrame();
detail::WaitAwaiter WaitSeconds(float seconds);      // scaled time
detail::WaitAwaiter WaitRealSeconds(float seconds);  // real time, ignores the time scale
detail::WaitAwaiter EndOfFrame();
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);

// Identifies one started routine so it can be stopped.
struct RoutineHandle {
  unsigned long long id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace zorbly
