#pragma once

#include <memory>

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

/// Hands each state of a step service to a screen's followServiceState() on the main queue. It
/// holds the screen weakly: a screen gone by then hears nothing.
template <typename Screen>
class ScreenStateObserver : public ServiceStateObserver {
public:
    explicit ScreenStateObserver(std::weak_ptr<Screen> overlay) : overlay(std::move(overlay)) {}

    void update(const ServiceState& key) override {
        platform::DispatchQueue::main().async([overlay = overlay, key] {
            if (auto self = overlay.lock()) self->followServiceState(key);
        });
    }

    const std::weak_ptr<Screen> overlay;
};

}  // namespace kavri
