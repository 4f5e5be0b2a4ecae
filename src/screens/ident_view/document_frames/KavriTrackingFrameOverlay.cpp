/*
 * Turns tracker results into an outlined quadrilateral over the camera picture. createView()
 * registers a weak forwarder with the tracking service, and each result then reaches
 * onTrackerResult(). On success the target's corners are projected on the calling thread, through
 * the homography and a camera-to-screen scale, and handed to the main queue for drawFrame();
 * otherwise hideFrame() is scheduled. The state-observer subclass adds a service observer that
 * recolours the stroke through setBorderColor(). Every queued block holds the overlay weakly, so
 * work that arrives after the overlay is released does nothing.
 */
#include "screens/ident_view/document_frames/KavriTrackingFrameOverlay.hpp"

#include <cmath>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/document_frames/WeakTrackingListener.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

namespace {

constexpr double frameLineWidth = 4;

/// Whether truncating `value` towards zero gives a 64-bit integer.
bool hasWholeScreenCoordinate(float value) {
    // The upper bound is exclusive because 2^63 itself overflows int64, while -2^63 fits, so the
    // lower bound is inclusive; NaN and infinities fail isfinite().
    constexpr float limit = 9223372036854775808.0f;  // 2^63, exact in single precision
    return std::isfinite(value) && value < limit && value >= -limit;
}

}  // namespace

KavriTrackingFrameOverlay::KavriTrackingFrameOverlay(std::shared_ptr<KavriTrackingServiceProtocol> tracking,
                                                     std::shared_ptr<KavriCaptureServiceProtocol> camera)
    : borderColor(KavriStyle::color(KavriStyle::Color::Primary_Tracking)),
      tracking(std::move(tracking)),
      camera(std::move(camera)) {}

// Takes the forwarder out of the service's listener list; the forwarder's weak pointer would fail
// anyway, but it would stay in the list.
KavriTrackingFrameOverlay::~KavriTrackingFrameOverlay() {
    stopListening();
}

std::shared_ptr<platform::View> KavriTrackingFrameOverlay::createView(const platform::Rect& frame) {
    view = OverlayLayouts::makeRoot();
    view->setFrame(frame);
    // Removes a registration from an earlier createView(), so the service never holds two
    // forwarders for this overlay.
    stopListening();
    // Falls back to the orchestrator's service when none was given; if neither exists, no listener
    // is added and the frame never shows.
    auto service = tracking ? tracking : KavriIdentOrchestrator::shared().trackingService();
    if (service) {
        forwarder = std::make_shared<WeakTrackingListener<KavriTrackingFrameOverlay>>(
            std::static_pointer_cast<KavriTrackingFrameOverlay>(shared_from_this()));
        service->addListener(forwarder);
        // Kept weakly so stopListening() can reach the service without keeping it alive.
        listened = service;
    }
    return view;
}

void KavriTrackingFrameOverlay::cleanup() {
    stopListening();
}

void KavriTrackingFrameOverlay::stopListening() {
    // Waits for a result being handed out: none reaches the overlay after this.
    if (auto service = listened.lock(); service && forwarder) service->removeListener(forwarder);
    listened.reset();
}

void KavriTrackingFrameOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    // A null result is treated like a failed one and hides the frame.
    if (result && result->successfull) {
        showFrame(*result);
    } else {
        hideFrame();
    }
}

std::optional<std::array<platform::Point, 4>> KavriTrackingFrameOverlay::screenCorners(
    const KavriTrackingResult& result, KavriCameraDimensions camera, platform::Size screen) {
    // The portrait frame fills the screen's height: frame x runs down the screen's height.
    const float scale = static_cast<float>(screen.height) / static_cast<float>(camera.width);
    // Example: a camera of 1920 by 1080 on a 390 by 844 screen gives scale 844/1920 ≈ 0.4396, so
    // the frame is ≈ 474.8 wide and shift ≈ (390 − 474.8)/2 ≈ −42.4, cropping both sides equally.
    // A zero camera width makes scale infinite.
    const float shift = (static_cast<float>(screen.width) - static_cast<float>(camera.height) * scale) * 0.5f;
    const Matrix3f toScreen(scale, 0, shift, 0, scale, 0, 0, 0, 1);
    const auto target =
        Vector3f::rectangle(static_cast<float>(result.targetWidth), static_cast<float>(result.targetHeight));
    std::array<platform::Point, 4> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        // Maps each target corner into camera-frame pixels with the homography and divides by z to
        // return to the plane, then scales and shifts the point onto the screen.
        const auto onScreen = toScreen.multiply(result.homography.multiply(target[i]).dividedByZ());
        // A single corner that cannot be placed discards the whole quadrilateral.
        if (!hasWholeScreenCoordinate(onScreen.x()) || !hasWholeScreenCoordinate(onScreen.y())) return std::nullopt;
        corners[i] = onScreen.cgPoint();
    }
    return corners;
}

void KavriTrackingFrameOverlay::showFrame(const KavriTrackingResult& result) {
    auto source = camera ? camera : KavriIdentOrchestrator::shared().captureService();
    // Without a capture service, default-constructed dimensions are used.
    const auto dimensions = source ? source->currentCameraDimensions() : KavriCameraDimensions{};
    const auto corners = screenCorners(result, dimensions, platform::Screen::main().bounds().size);
    if (!corners) {
        hideFrame();
        return;
    }
    // Only the drawing is queued, because the corners were already computed on the tracker's
    // thread; the weak self lets a released overlay skip it.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf, points = *corners] {
        if (auto self = std::static_pointer_cast<KavriTrackingFrameOverlay>(weakSelf.lock())) self->drawFrame(points);
    });
}

void KavriTrackingFrameOverlay::drawFrame(const std::array<platform::Point, 4>& corners) {
    // Drops the previous quadrilateral first, so at most one is ever attached.
    if (frameLayer) frameLayer->removeFromSuperlayer();
    auto layer = std::make_shared<platform::ShapeLayer>();
    layer->lineWidth = frameLineWidth;
    layer->strokeColor = borderColor;
    layer->fillColor = platform::Color::clear();
    platform::BezierPath path;
    path.moveTo(corners[0]);
    for (size_t i = 1; i < corners.size(); ++i) path.lineTo(corners[i]);
    // The explicit line back to the first corner, followed by closePath(), strokes all four sides.
    path.lineTo(corners[0]);
    path.closePath();
    layer->path = path;
    frameLayer = layer;
    // Before any createView() the layer is still kept in frameLayer, so setBorderColor() and
    // hideFrame() can reach it, but nothing is shown.
    if (view) {
        view->layer()->addSublayer(layer);
        view->setNeedsDisplay();
    }
}

void KavriTrackingFrameOverlay::hideFrame() {
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf] {
        auto self = std::static_pointer_cast<KavriTrackingFrameOverlay>(weakSelf.lock());
        // With no frame to remove, it returns without asking for a redraw.
        if (!self || !self->frameLayer) return;
        self->frameLayer->removeFromSuperlayer();
        self->frameLayer.reset();
        if (self->view) self->view->setNeedsDisplay();
    });
}

void KavriTrackingFrameOverlay::setBorderColor() {
    // Changes only the current layer; drawFrame() reads borderColor again for each new layer.
    if (frameLayer) frameLayer->strokeColor = borderColor;
}

/// Recolours the frame when the observed service succeeds or fails; on the main queue, holding
/// the overlay weakly.
class KavriStateObserverTrackingFrameOverlay::ServiceObserver : public ServiceStateObserver {
public:
    explicit ServiceObserver(std::weak_ptr<KavriStateObserverTrackingFrameOverlay> overlay)
        : overlay(std::move(overlay)) {}
    void update(const ServiceState& key) override {
        // Any other state leaves the colour as it is.
        if (key != ServiceState::SUCCESS && key != ServiceState::FAILURE) return;
        const auto role =
            key == ServiceState::SUCCESS ? KavriStyle::Color::Confirmation : KavriStyle::Color::Primary_Tracking;
        // The colour is applied on the main queue, the only place frameLayer is touched.
        platform::DispatchQueue::main().async([overlay = overlay, role] {
            auto self = overlay.lock();
            if (!self) return;
            self->borderColor = KavriStyle::color(role);
            self->setBorderColor();
        });
    }

private:
    const std::weak_ptr<KavriStateObserverTrackingFrameOverlay> overlay;
};

KavriStateObserverTrackingFrameOverlay::KavriStateObserverTrackingFrameOverlay(
    std::shared_ptr<KavriServiceBase> serviceBase, std::shared_ptr<KavriTrackingServiceProtocol> tracking,
    std::shared_ptr<KavriCaptureServiceProtocol> camera)
    : KavriTrackingFrameOverlay(std::move(tracking), std::move(camera)), serviceBase(std::move(serviceBase)) {}

KavriStateObserverTrackingFrameOverlay::~KavriStateObserverTrackingFrameOverlay() {
    // Unregisters the observer; it holds the overlay only weakly and would otherwise stay in the
    // service's list.
    if (serviceBase && serviceObserver) serviceBase->removeObserver(serviceObserver);
}

void KavriStateObserverTrackingFrameOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // Resets to the tracking colour first, so a success colour from an earlier showing does not
    // carry over.
    borderColor = KavriStyle::color(KavriStyle::Color::Primary_Tracking);
    setBorderColor();
    if (!serviceBase) return;
    // Removes the observer of an earlier showing, so at most one is registered.
    if (serviceObserver) serviceBase->removeObserver(serviceObserver);
    serviceObserver = std::make_shared<ServiceObserver>(
        std::static_pointer_cast<KavriStateObserverTrackingFrameOverlay>(shared_from_this()));
    serviceBase->addObserver(serviceObserver);
}

void KavriStateObserverTrackingFrameOverlay::cleanup() {
    stopListening();
    // The observer pointer is kept; the next onShow() removes it again before adding a new one.
    if (serviceBase && serviceObserver) serviceBase->removeObserver(serviceObserver);
}

}  // namespace kavri
