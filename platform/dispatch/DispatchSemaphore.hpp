#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kavri::platform {

/// A counting semaphore after the platform's dispatch semaphore. Waits are in real time: they
/// block a thread, which the manual clock cannot move.
class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value) : value_(value) {}

    void wait() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return value_ > 0; });
        --value_;
    }

    /// Returns false when the semaphore was not obtained within `timeout`.
    bool waitFor(std::chrono::nanoseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!available_.wait_for(lock, timeout, [this] { return value_ > 0; })) return false;
        --value_;
        return true;
    }

    void signal() {
        {
            std::lock_guard lock(mutex_);
            ++value_;
        }
        available_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable available_;
    long value_;
};

}  // namespace kavri::platform
