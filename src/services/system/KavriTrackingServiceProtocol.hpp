#pragma once

namespace kavri {

/// How the step services hold the document tracking service: the orchestrator hands them its one
/// `KavriTrackingService`, and tests may hand them a stand-in.
class KavriTrackingServiceProtocol {
public:
    virtual ~KavriTrackingServiceProtocol() = default;
};

}  // namespace kavri
