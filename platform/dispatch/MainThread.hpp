#pragma once

#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

/// Reports a main-only operation called on another thread, naming its place, and stops the
/// process.
[[noreturn]] void mainThreadViolation(const char* file, int line, const char* function);

}  // namespace kavri::platform

/// At the entry of an operation that only the main thread (the one driving MainRunLoop) may
/// call: debug builds stop the process when another thread calls it; release builds check
/// nothing.
#ifdef NDEBUG
#define KAVRI_ASSERT_MAIN_THREAD() static_cast<void>(0)
#else
#define KAVRI_ASSERT_MAIN_THREAD()                            \
    (::kavri::platform::isMainThread() ? static_cast<void>(0) \
                                       : ::kavri::platform::mainThreadViolation(__FILE__, __LINE__, __func__))
#endif
