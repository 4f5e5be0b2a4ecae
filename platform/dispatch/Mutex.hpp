#pragma once

#include <mutex>

#include "platform/dispatch/ThreadAnnotations.hpp"

namespace kavri::platform {

/// A std::mutex that clang's thread-safety analysis knows as a lock, so that the fields it
/// guards can say so (GUARDED_BY). Not re-entrant. It meets the standard's Lockable
/// requirements, so std::condition_variable_any can wait on it (inside a MutexLock's scope).
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

/// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

}  // namespace kavri::platform
