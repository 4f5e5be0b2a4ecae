#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

namespace Notifications {
/// Posted by the vendor face-liveness service on the main queue for every FACETEC_LIVENESS reply,
/// with the server's verdict as a platform::BooleanObject.
inline const platform::NotificationName responseFacetecLiveness{"responseFacetecLiveness"};
}  // namespace Notifications

/// Relays the vendor face-liveness session's result to the server and the server's verdict back
/// to the session. It drives neither the camera nor the vendor SDK: the session processor pushes
/// each scan into the frame store and calls proceedVerification(); the service sends one
/// FACETEC_LIVENESS request with the face map and six audit pictures and stops; the reply is
/// posted as Notifications::responseFacetecLiveness.
///
/// Threads: start, stop, reset and processResult run on the main queue; proceedVerification may
/// be called from any thread and only queues the work on "FacetecLivenessSender", where the
/// record is checked, the pictures are encoded and the request is sent.
class KavriFaceTecLivenessService : public KavriServiceBase {
public:
    /// JPEG quality of the re-encoded audit pictures.
    static constexpr double QUALITY = 0.7;
    /// Audit pictures a record needs: the first travels as delivered, the next four re-encoded.
    static constexpr size_t REQUIRED_AUDIT_IMAGES = 5;

    KavriFaceTecLivenessService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter);

    std::string name() const override;
    /// A start while the step runs leaves it as it is; otherwise requests still queued for the
    /// channel are dropped and the step starts.
    void start(SessionState sessionState) override;
    void reset() override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    /// Posts the reply's verdict (false without payload) after moving to RESPONSE_RECEIVED.
    void processResult(const DecodedFrame& data) override;

    /// Sends the scan `pushed` (the record the caller has just put into the frame store; none when
    /// it could not relay its scan), then stops. Only that record is sent, only while it is the
    /// store's newest, and never twice: a scan that could not be relayed, or a second call for the
    /// same scan, sends nothing, so an older face scan can never go out in place of a new one.
    void proceedVerification(std::shared_ptr<const KavriZoomImage> pushed);

    const std::shared_ptr<KavriDataCenter> dataCenter;

private:
    /// On sendQueue_.
    void sendVerification(const std::shared_ptr<const KavriZoomImage>& pushed);

    /// The record whose request went out last; only touched on sendQueue_.
    std::weak_ptr<const KavriZoomImage> lastSent_;
    /// Last member: destroyed first, it lets the item in flight finish while the rest still exists.
    platform::DispatchQueue sendQueue_{"FacetecLivenessSender"};
};

}  // namespace kavri
