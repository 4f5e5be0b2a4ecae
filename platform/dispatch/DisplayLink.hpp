#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/Timer.hpp"

namespace kavri::platform {

/// Calls its callback once per display frame (60 per second) on the main run loop, with the
/// frame's time stamp in seconds of the current clock.
class DisplayLink {
public:
    static constexpr double kFramesPerSecond = 60.0;
    using Callback = std::function<void(double timestamp)>;

    explicit DisplayLink(Callback callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    /// Starts the per-frame callbacks; does nothing when already running.
    void start();
    /// Stops the callbacks for good.
    void invalidate();
    void setPaused(bool paused) { state_->paused = paused; }
    bool isPaused() const { return state_->paused; }
    bool isRunning() const { return timer_ && timer_->isValid(); }

private:
    struct State {
        Callback callback;
        std::atomic<bool> paused{false};
    };
    std::shared_ptr<State> state_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace kavri::platform
