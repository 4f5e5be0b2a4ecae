#pragma once

#include <memory>

#include "services/system/KavriTrackingService.hpp"

namespace kavri {

/// What the tracking service holds of a frame overlay: it passes results on while the overlay
/// lives, so the listener list never keeps an overlay alive.
template <typename Overlay>
class WeakTrackingListener : public KavriTrackingServiceListener {
public:
    explicit WeakTrackingListener(std::weak_ptr<Overlay> overlay) : overlay(std::move(overlay)) {}
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        if (auto target = overlay.lock()) target->onTrackerResult(result);
    }

private:
    const std::weak_ptr<Overlay> overlay;
};

}  // namespace kavri
