/*
 * Fires the callback from a repeating timer every 1/kFramesPerSecond seconds unless paused,
 * passing the current clock's time since epoch in seconds. The timer holds State only weakly, so
 * fires after destruction do nothing.
 */
#include "platform/dispatch/DisplayLink.hpp"

namespace kavri::platform {

DisplayLink::DisplayLink(Callback callback) : state_(std::make_shared<State>()) {
    state_->callback = std::move(callback);
}

DisplayLink::~DisplayLink() {
    invalidate();
}

void DisplayLink::start() {
    if (isRunning()) return;
    std::weak_ptr<State> weakState = state_;
    timer_ = Timer::scheduledTimer(seconds(1.0 / kFramesPerSecond), true, [weakState](Timer&) {
        auto state = weakState.lock();
        if (!state || state->paused) return;
        auto sinceStart = currentClock().now().time_since_epoch();
        state->callback(std::chrono::duration<double>(sinceStart).count());
    });
}

void DisplayLink::invalidate() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace kavri::platform
