#pragma once

#include <functional>
#include <semaphore>

namespace kavri {

/// A binary semaphore used as a lock. Not re-entrant: a thread that holds it and acquires it
/// again blocks for ever, so holders never nest acquire() on one lock.
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    /// Waits without a time-out until the lock is free, then holds it.
    void acquire() { sync_.acquire(); }
    /// Frees the lock.
    void relase() { sync_.release(); }
    /// Runs `closure` on the calling thread while holding the lock.
    void syncronize(const std::function<void()>& closure) {
        acquire();
        struct Release {
            Lock& lock;
            ~Release() { lock.relase(); }
        } release{*this};
        closure();
    }

private:
    std::binary_semaphore sync_{1};
};

}  // namespace kavri
