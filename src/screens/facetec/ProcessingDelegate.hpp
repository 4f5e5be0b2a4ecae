#pragma once

#include <memory>

#include "platform/facetec/FaceTecSessionResult.hpp"

namespace kavri {

/// Told once, on the main thread, when a vendor face-liveness session is over: whether the server
/// accepted a scan, the last scan result the vendor handed over (none when the session closed
/// before any scan), and whether that scan was cancelled as unusable.
class ProcessingDelegate {
public:
    virtual ~ProcessingDelegate() = default;
    virtual void onProcessingComplete(bool isSuccess,
                                      const std::shared_ptr<const platform::FaceTecSessionResult>& zoomSessionResult,
                                      bool onFaceMapResultCancel) = 0;
};

}  // namespace kavri
