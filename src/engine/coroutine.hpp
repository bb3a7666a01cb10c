#pragma once
// The C++20 coroutine types under their standard names. The browser's C++ library (libc++ 13)
// still keeps them in std::experimental; the compiler accepts either.
#if __has_include(<coroutine>) && !defined(_LIBCPP_VERSION)
#include <coroutine>
#elif __has_include(<coroutine>) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
