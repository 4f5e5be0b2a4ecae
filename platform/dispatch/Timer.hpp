#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// A one-shot or repeating timer whose block runs on the main run loop.
///
/// A scheduled timer keeps itself alive until it is invalidated or, for a one-shot timer, has
/// fired. A repeating timer fires at start + n × interval; fires missed while the main loop was
/// busy are skipped, not bunched.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Block block);

    /// A timer that reaches `target` only through a weak reference, so that it never keeps the
    /// target alive: it calls `action` on the target while the target lives, and invalidates
    /// itself at the first fire after the target is gone.
    template <typename Target>
    static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, const std::weak_ptr<Target>& target,
                                                 void (Target::*action)(Timer&)) {
        return scheduledTimer(interval, repeats, [target, action](Timer& timer) {
            auto strong = target.lock();
            if (!strong) {
                timer.invalidate();
                return;
            }
            ((*strong).*action)(timer);
        });
    }

    /// Stops the timer for good; safe from any thread and from inside its own block.
    void invalidate();
    bool isValid() const;
    Duration interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    Timer(Duration interval, bool repeats, Block block);

private:
    void scheduleAt(TimePoint deadline);
    void fire(TimePoint deadline);

    const Duration interval_;
    const bool repeats_;
    Block block_;
    mutable std::mutex mutex_;
    bool valid_ = true;
    uint64_t scheduledId_ = 0;
};

}  // namespace kavri::platform
