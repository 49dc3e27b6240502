// The one place that picks the coroutine header: <coroutine> where it exists, else the
// <experimental/coroutine> of older libc++ (the browser toolchain's).
#pragma once

#if __has_include(<coroutine>) && !defined(PULPLINE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace pulpline::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace pulpline::coro
#else
#include <experimental/coroutine>
namespace pulpline::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace pulpline::coro
#endif
