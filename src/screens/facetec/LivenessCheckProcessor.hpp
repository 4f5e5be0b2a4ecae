#pragma once

#include <memory>

#include "platform/facetec/FaceTecFaceScanProcessorDelegate.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/facetec/ProcessingDelegate.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// Drives one vendor face-liveness session: presents the vendor's session screen, relays each
/// finished scan (face map and audit pictures) to the frame store and asks the vendor
/// face-liveness service to send it, turns the server's verdict (Notifications::
/// responseFacetecLiveness) into the vendor's succeed or retry, and tells its delegate how the
/// session ended.
///
/// One processor serves one session; the vendor's session screen keeps it alive until
/// onFaceTecSDKCompletelyDone(). The delegate is held strongly for the processor's life.
/// Main thread only: the vendor calls it there and the verdict is posted there.
class LivenessCheckProcessor : public platform::Object,
                               public platform::FaceTecFaceScanProcessorDelegate,
                               public std::enable_shared_from_this<LivenessCheckProcessor> {
public:
    /// Where scans go: the frame store that keeps them and the service that sends them.
    struct Relay {
        std::shared_ptr<KavriDataCenter> dataCenter;
        std::shared_ptr<KavriFaceTecLivenessService> service;
    };

    /// Starts a session over `fromVC`, relaying to the orchestrator's frame store and service.
    static std::shared_ptr<LivenessCheckProcessor> create(std::shared_ptr<ProcessingDelegate> delegate,
                                                          const std::shared_ptr<platform::ViewController>& fromVC);
    /// The same with the relay given.
    static std::shared_ptr<LivenessCheckProcessor> create(std::shared_ptr<ProcessingDelegate> delegate,
                                                          const std::shared_ptr<platform::ViewController>& fromVC,
                                                          Relay relay);
    ~LivenessCheckProcessor() override;
    LivenessCheckProcessor(const LivenessCheckProcessor&) = delete;
    LivenessCheckProcessor& operator=(const LivenessCheckProcessor&) = delete;

    /// Puts the stored scan into the frame store and returns the record pushed; none (and nothing
    /// pushed) without a stored result, face scan text or audit trail. Audit entries that are not
    /// Base64 or neither a JPEG nor a PNG picture are left out of the pictures; the first entry's
    /// bytes are kept as delivered.
    std::shared_ptr<KavriZoomImage> pushLivenessSessionResults();
    /// The server's verdict on the scan being processed.
    void responseFacetecLiveness(const platform::Notification& notification);

    /// A completed scan (status 0 with a face scan) is relayed and waits for the server's verdict;
    /// any other scan, and one whose record the service could not send, is cancelled at once.
    void processSessionWhileFaceTecSDKWaits(
        const std::shared_ptr<const platform::FaceTecSessionResult>& sessionResult,
        const std::shared_ptr<platform::FaceTecFaceScanResultCallback>& faceScanResultCallback) override;
    void onFaceTecSDKCompletelyDone() override;

    bool isSuccess() const { return isSuccess_; }
    bool onFaceMapResultCancel() const { return onFaceMapResultCancel_; }
    std::shared_ptr<const platform::FaceTecSessionResult> latestFaceTecSessionResult() const {
        return latestFaceTecSessionResult_;
    }

private:
    LivenessCheckProcessor(std::shared_ptr<ProcessingDelegate> delegate, Relay relay);
    void present(const std::shared_ptr<platform::ViewController>& fromVC);
    void observeVerdict();
    void stopObservingVerdict();

    std::shared_ptr<platform::FaceTecFaceScanResultCallback> FaceTecFaceMapResultCallback_;
    std::shared_ptr<const platform::FaceTecSessionResult> latestFaceTecSessionResult_;
    const std::shared_ptr<ProcessingDelegate> delegate_;
    bool isSuccess_ = false;
    bool onFaceMapResultCancel_ = false;
    const Relay relay_;
};

}  // namespace kavri
