#pragma once

#include <memory>

#include "platform/facetec/FaceTecFaceScanResultCallback.hpp"
#include "platform/facetec/FaceTecSessionResult.hpp"

namespace kavri::platform {

/// What a face-liveness session calls on the object that processes its scans. Both calls come on
/// the main thread. The session keeps its processor alive until it has called
/// onFaceTecSDKCompletelyDone().
class FaceTecFaceScanProcessorDelegate {
public:
    virtual ~FaceTecFaceScanProcessorDelegate() = default;
    /// One scan is ready; the session waits until `faceScanResultCallback` is answered.
    virtual void processSessionWhileFaceTecSDKWaits(
        const std::shared_ptr<const FaceTecSessionResult>& sessionResult,
        const std::shared_ptr<FaceTecFaceScanResultCallback>& faceScanResultCallback) = 0;
    /// The session's screen is gone; no further call follows.
    virtual void onFaceTecSDKCompletelyDone() = 0;
};

}  // namespace kavri::platform
