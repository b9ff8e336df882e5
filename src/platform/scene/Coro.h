#pragma once
// The one place that picks the coroutine header, so the browser toolchain can use its own.
#if __has_include(<coroutine>) && (!defined(__clang__) || __clang_major__ >= 15 || defined(__cpp_impl_coroutine))
#include <coroutine>
namespace zorbly::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace zorbly::coro
#else
#include <experimental/coroutine>
namespace zorbly::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace zorbly::coro
#endif
