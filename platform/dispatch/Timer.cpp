/*
 * Schedules each fire on the current clock, whose callback posts it to the main queue, where fire
 * runs the block and reschedules a repeating timer. Both the clock callback and the main item hold
 * a shared_ptr to the timer, which keeps it alive while scheduled.
 */
#include "platform/dispatch/Timer.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    timer->scheduleAt(currentClock().now() + interval);
    return timer;
}

Timer::Timer(Duration interval, bool repeats, Block block)
    : interval_(interval <= Duration::zero() && repeats ? milliseconds(1) : interval),
      repeats_(repeats),
      block_(std::move(block)) {}

void Timer::scheduleAt(TimePoint deadline) {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    auto self = shared_from_this();
    scheduledId_ = currentClock().schedule(
        deadline, [self, deadline] { DispatchQueue::main().async([self, deadline] { self->fire(deadline); }); });
}

void Timer::fire(TimePoint deadline) {
    if (!isValid()) return;
    block_(*this);
    if (!repeats_) {
        invalidate();
        return;
    }
    auto now = currentClock().now();
    auto next = deadline + interval_;
    while (next <= now) next += interval_;
    scheduleAt(next);
}

void Timer::invalidate() {
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        id = scheduledId_;
    }
    currentClock().cancel(id);
}

bool Timer::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

}  // namespace kavri::platform
