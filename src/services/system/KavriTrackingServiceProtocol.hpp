#pragma once

namespace kavri {

/// How the orchestrator and the step services hold the document tracking service until that
/// service is part of the framework; it will implement this interface and grow it by what the
/// steps call (start and stop tracking, listeners).
class KavriTrackingServiceProtocol {
public:
    virtual ~KavriTrackingServiceProtocol() = default;
};

}  // namespace kavri
