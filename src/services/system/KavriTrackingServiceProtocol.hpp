#pragma once

#include <functional>
#include <memory>

#include "basics/KavriImage.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// How the orchestrator and the step services hold the document tracking service.
class KavriTrackingServiceProtocol {
public:
    virtual ~KavriTrackingServiceProtocol() = default;

    /// Learns the document within `corners` (pixels of `image`) in the background and calls
    /// `result` there with whether the tracker could be set up; returns at once.
    virtual void startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                               std::function<void(bool)> result) = 0;
};

}  // namespace kavri
