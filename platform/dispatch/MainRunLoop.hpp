#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// Runs the main queue. The host (or a test) drives it from one thread, which becomes the
/// framework's main thread while it does.
class MainRunLoop {
public:
    static MainRunLoop& shared();

    /// Runs main-queue work until stop() is called.
    void run();
    /// Runs the work that is queued now, without waiting for more. Returns how many items ran.
    size_t runOnce();
    /// Makes run() return after its current item.
    void stop();

    /// For tests: runs main-queue work until the main queue is empty and no background queue
    /// has work queued or running. Gives up after `timeout` of real time and returns false.
    bool runUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    /// For tests: moves time forward by `duration`, firing every delayed item and timer that
    /// falls due, in due order, and running the system to idle after each. With the system
    /// clock this simply runs the loop for that long.
    bool advance(Duration duration);

    /// Posts one item; used by DispatchQueue::main().
    void post(std::function<void()> work);

    /// How many main-queue items have started since the process began (timers and display links
    /// included: each fire is one item). Whatever changes the user interface runs in one, so a
    /// display that saw no item start since its last frame has nothing new to show. Any thread.
    uint64_t itemsStarted() const;

private:
    MainRunLoop() = default;
};

}  // namespace kavri::platform
