#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "services/system/KavriTrackingService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri::test {

/// A tracking service that only keeps its listeners and hands them the results a test gives it,
/// on the calling thread, as the real one does on its own.
class ListeningTracker final : public KavriTrackingServiceProtocol {
public:
    void startTracking(const std::shared_ptr<KavriImage>&, const Corners&, std::function<void(bool)>) override {}
    void stopTracking() override {}
    bool isTrackingActive() const override { return true; }
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override {
        std::lock_guard lock(mutex);
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
    }
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override {
        std::lock_guard lock(mutex);
        std::erase(listeners, listener);
    }
    size_t listenerCount() {
        std::lock_guard lock(mutex);
        return listeners.size();
    }
    void deliver(const std::shared_ptr<KavriTrackingResult>& result) {
        std::lock_guard lock(mutex);
        for (const auto& listener : listeners) listener->onTrackerResult(result);
    }
    /// A result without geometry: the document held or lost.
    void deliver(bool successfull) {
        auto result = std::make_shared<KavriTrackingResult>();
        result->successfull = successfull;
        deliver(result);
    }

private:
    std::mutex mutex;
    std::vector<std::shared_ptr<KavriTrackingServiceListener>> listeners;
};

}  // namespace kavri::test
