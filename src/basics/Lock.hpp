#pragma once

#include <functional>
#include <semaphore>

#include "platform/dispatch/ThreadAnnotations.hpp"

namespace kavri {

/// A binary semaphore used as a lock. Not re-entrant: a thread that holds it and acquires it
/// again blocks for ever, so holders never nest acquire() on one lock.
class CAPABILITY("mutex") Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    /// Waits without a time-out until the lock is free, then holds it.
    void acquire() ACQUIRE() { sync_.acquire(); }
    /// Frees the lock.
    void relase() RELEASE() { sync_.release(); }
    /// Runs `closure` on the calling thread while holding the lock. The analysis does not look
    /// into the closure: code that touches fields guarded by this lock holds a LockGuard instead.
    void syncronize(const std::function<void()>& closure) EXCLUDES(this);

private:
    std::binary_semaphore sync_{1};
};

/// Holds a Lock for its scope.
class SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Lock& lock) ACQUIRE(lock) : lock_(lock) { lock_.acquire(); }
    ~LockGuard() RELEASE() { lock_.relase(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

inline void Lock::syncronize(const std::function<void()>& closure) {
    LockGuard guard(*this);
    closure();
}

}  // namespace kavri
