#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "services/ServiceStateObserver.hpp"

namespace kavri::test {

/// Counts a service's STOPPED reports and waits, bounded, for them from the test's thread.
class StopCounter final : public ServiceStateObserver {
public:
    void update(const ServiceState& state) override {
        std::lock_guard guard(mutex_);
        if (state == ServiceState::STOPPED) ++stops_;
        changed_.notify_all();
    }
    int count() {
        std::lock_guard guard(mutex_);
        return stops_;
    }
    bool waitFor(int count) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return stops_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int stops_ = 0;
};

}  // namespace kavri::test
