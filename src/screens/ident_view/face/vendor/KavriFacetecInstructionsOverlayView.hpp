#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/facetec/LivenessCheckProcessor.hpp"
#include "screens/facetec/ProcessingDelegate.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/face/vendor/KavriFacetecMaskView.hpp"
#include "screens/ident_view/face/vendor/KavriTitleFacetecBottomView.hpp"

namespace kavri {

class KavriCaptureServiceProtocol;
class KavriServiceBroker;

/// The instruction before the vendor face-liveness session: an animated face in the oval hole of
/// a gray mask, and a card with a start button. Showing it readies the vendor SDK (the
/// "Pseudo-Fullscreen" look, initialisation with the face-scan key); the button stays disabled
/// until the SDK is usable or the connection comes back.
///
/// The start button acknowledges the instruction step once (while connected), opens a vendor
/// session through LivenessCheckProcessor over the identification screen and covers that screen
/// with a gray view. The end of the session decides what follows: success closes the screen and
/// uncovers 0.3 s later; a cancelled scan with status 2 asks to abort (with the server's cancel),
/// 5 closes the channel quietly and reconnects, 8, and 0 (a scan that could not be relayed),
/// uncover so the user can start again. After a reconnect the broker's "sendingReconnect" uncovers,
/// and closes the screen when the session goes on elsewhere.
///
/// Every delayed block and observer holds the screen weakly (the delayed uncovering holds only its
/// cover); the reconnect observation is removed at clean-up and destruction, and clean-up removes
/// a cover that is not already leaving. Main queue only.
class KavriFacetecInstructionsOverlayView : public KavriOverlayView, public ProcessingDelegate {
public:
    /// What the screen works with; an empty member means the session's own (the shared broker,
    /// the orchestrator's camera and relay, the router's active view controller).
    struct Session {
        KavriServiceBroker* broker = nullptr;
        std::shared_ptr<KavriCaptureServiceProtocol> camera;
        std::optional<LivenessCheckProcessor::Relay> relay;
        std::function<std::shared_ptr<platform::ViewController>()> activeViewController;
    };

    KavriFacetecInstructionsOverlayView();
    explicit KavriFacetecInstructionsOverlayView(Session session);
    ~KavriFacetecInstructionsOverlayView() override;

    /// The gray cover over the identification screen while a vendor session runs; an empty view
    /// off screen otherwise.
    std::shared_ptr<platform::View> viewZoom = std::make_shared<platform::View>();
    std::shared_ptr<KavriTitleFacetecBottomView> selfieBottomView;
    std::shared_ptr<KavriPrimaryButton> buttonStart;
    std::shared_ptr<platform::AnimationView> faceImageView;
    /// The instruction service from onShow; the vendor face-liveness service once acknowledged.
    std::shared_ptr<KavriServiceBase> calledService;
    const platform::Color facetecColor = KavriFacetecMaskView::maskGray;
    std::weak_ptr<KavriFacetecMaskView> facetecMaskView;

    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    void onNetworkStatusChanged(bool status) override;

    void onTappedStartButton(platform::Object* sender);
    /// Acknowledges the instruction while connected; without a connection (or a service)
    /// disables the button and shows the no-connection popup.
    void proceed();
    /// Enabled at alpha 1, disabled at alpha 0.3.
    void setEnabledState(bool enabledState);
    /// The session resumed after a reconnect.
    void sendingReconnect(const platform::Notification& notification);

    void onProcessingComplete(bool isSuccess,
                              const std::shared_ptr<const platform::FaceTecSessionResult>& zoomSessionResult,
                              bool onFaceMapResultCancel) override;

private:
    KavriServiceBroker& broker() const;
    bool isConnected() const;
    void removeCover();
    /// Closes the screen and uncovers 0.3 s later, whether or not the screen still exists then.
    void closeAndUncoverLater();
    void addFaceAnimation();
    void readyVendorSDK();

    const Session session;
    /// Counts showings and clean-ups: a loaded animation is applied only in the showing that
    /// asked for it.
    uint64_t showing = 0;
};

}  // namespace kavri
