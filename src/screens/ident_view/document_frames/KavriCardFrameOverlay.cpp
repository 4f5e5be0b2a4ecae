/*
 * Draws the dotted card outline over the camera preview in three variants that share one root view
 * and one image helper. The base places a fixed-ratio outline from the root's bounds when the view
 * is created. The tracking variant registers a listener while its view exists and shows or hides
 * the root from tracker results on the main queue. The document-component variant creates an empty
 * root and draws the outline only when its owner supplies a band, sized from the start service's
 * ratios.
 */
#include "screens/ident_view/document_frames/KavriCardFrameOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/document_frames/WeakTrackingListener.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/KavriViewPortHelper.hpp"

namespace kavri {

namespace {

constexpr const char* outlineImageName = "document_lines_new_test";

}  // namespace

std::shared_ptr<platform::View> KavriCardFrameOverlay::makeClearView(const platform::Rect& frame) {
    // Kept in view, which the tracking callback hides and enableViewPort draws into.
    view = OverlayLayouts::makeRoot();
    view->setFrame(frame);
    return view;
}

std::shared_ptr<platform::View> KavriCardFrameOverlay::createView(const platform::Rect& frame) {
    auto root = makeClearView(frame);
    // Runs after makeClearView has set the frame, since the outline is computed from the root's
    // bounds.
    enableOverlay(root);
    return root;
}

platform::Rect KavriCardFrameOverlay::getDottedLineFrame(const platform::Rect& bounds) const {
    // For bounds 400×800: width 340, height 340·7/9 ≈ 264.4, x 30, y (800 − 264.4)/2 − 56 ≈ 211.8.
    const double width = RELATIVE_MASK_WIDTH_IN_PERCENT * bounds.width();
    const double height = width * RATIO_HEIGHT_TO_WIDTH;
    return {(bounds.width() - width) * 0.5,
            (bounds.height() - height) * 0.5 - VERTICAL_SHIFT_IN_PERCENT * bounds.height(), width, height};
}

void KavriCardFrameOverlay::enableOverlay(const std::shared_ptr<platform::View>& target) {
    if (!target) return;
    // Each call adds another image view; dottedLineImage points only at the latest.
    dottedLineImage = addOutline(*target, getDottedLineFrame(target->bounds()));
}

std::shared_ptr<platform::ImageView> KavriCardFrameOverlay::addOutline(platform::View& target,
                                                                       const platform::Rect& frame) {
    auto outline = std::make_shared<platform::ImageView>();
    outline->setFrame(frame);
    UIImageViewExtension::loadStyledImage(*outline, outlineImageName, KavriStyle::Color::Primary);
    target.addSubview(outline);
    return outline;
}

KavriTrackingServiceCardFrameOverlay::KavriTrackingServiceCardFrameOverlay(
    std::shared_ptr<KavriTrackingServiceProtocol> tracking)
    : tracking(std::move(tracking)) {}

KavriTrackingServiceCardFrameOverlay::~KavriTrackingServiceCardFrameOverlay() {
    stopListening();
}

std::shared_ptr<platform::View> KavriTrackingServiceCardFrameOverlay::createView(const platform::Rect& frame) {
    auto root = KavriCardFrameOverlay::createView(frame);
    // Drops any earlier registration first, so a second createView does not leave two listeners.
    stopListening();
    auto service = tracking ? tracking : KavriIdentOrchestrator::shared().trackingService();
    if (service) {
        // The forwarder is kept so that the same object can be removed later.
        forwarder = std::make_shared<WeakTrackingListener<KavriTrackingServiceCardFrameOverlay>>(
            std::static_pointer_cast<KavriTrackingServiceCardFrameOverlay>(shared_from_this()));
        service->addListener(forwarder);
        listened = service;
    }
    return root;
}

void KavriTrackingServiceCardFrameOverlay::cleanup() {
    stopListening();
    KavriCardFrameOverlay::cleanup();
}

void KavriTrackingServiceCardFrameOverlay::stopListening() {
    // Removal happens only if the service still exists; either way the weak link is cleared.
    if (auto service = listened.lock(); service && forwarder) service->removeListener(forwarder);
    listened.reset();
}

void KavriTrackingServiceCardFrameOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Only the flag is captured, not the result; the weak pointer lets a released overlay skip the
    // update.
    platform::DispatchQueue::main().async([weakSelf, tracked = result->successfull] {
        if (auto self = weakSelf.lock(); self && self->view) self->view->setHidden(tracked);
    });
}

KavriDocumentComponentCardFrameOverlay::KavriDocumentComponentCardFrameOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService)
    : startDocumentComponentService(std::move(startDocumentComponentService)) {}

std::shared_ptr<platform::View> KavriDocumentComponentCardFrameOverlay::createView(const platform::Rect& frame) {
    // No outline here; it appears once enableViewPort supplies a band.
    return makeClearView(frame);
}

void KavriDocumentComponentCardFrameOverlay::enableViewPort(const platform::Rect& band) {
    if (!view) return;
    // Without a start service, both ratios are 0.
    const auto port = KavriViewPortHelper::calculateViewPort(
        band.height(), band.width(), startDocumentComponentService ? startDocumentComponentService->heightRatio() : 0,
        startDocumentComponentService ? startDocumentComponentService->widthRatio() : 0);
    dottedLineImage = addOutline(*view, {(band.width() - port.width) * 0.5,
                                         (band.height() - port.height) * 0.5 + band.minY(), port.width, port.height});
}

}  // namespace kavri
