#pragma once

namespace kavri::platform {

/// The processor's answer to one handed-over scan. Exactly one of the three is expected per
/// scan; the session ignores anything after the first answer. Main thread only.
class FaceTecFaceScanResultCallback {
public:
    virtual ~FaceTecFaceScanResultCallback() = default;
    /// The scan passed: the session shows its success animation and ends.
    virtual void onFaceScanResultSucceed() = 0;
    /// The scan did not pass: the session shows its retry screen and takes another scan.
    virtual void onFaceScanResultRetry() = 0;
    /// The scan cannot be judged: the session ends without success.
    virtual void onFaceScanResultCancel() = 0;
};

}  // namespace kavri::platform
