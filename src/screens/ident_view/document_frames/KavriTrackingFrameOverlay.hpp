#pragma once

#include <array>
#include <memory>
#include <optional>

#include "basics/KavriCaptureControllerProtocol.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/ServiceStateObserver.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriCaptureServiceProtocol;
class KavriServiceBase;

/// A quadrilateral drawn around the tracked document from the tracker's homography, 4 points
/// wide in borderColor; a frame without the document removes it. At most one quadrilateral
/// exists. Listens to the tracker from createView() to cleanup(), weakly.
///
/// Threads: results arrive on the tracking service's thread, where the corners are projected;
/// layers are touched on the main queue only, holding the overlay weakly.
class KavriTrackingFrameOverlay : public KavriOverlayView, public KavriTrackingServiceListener {
public:
    /// Where the results and the camera dimensions come from; none means the orchestrator's.
    explicit KavriTrackingFrameOverlay(std::shared_ptr<KavriTrackingServiceProtocol> tracking = nullptr,
                                       std::shared_ptr<KavriCaptureServiceProtocol> camera = nullptr);
    ~KavriTrackingFrameOverlay() override;

    /// Main queue.
    platform::Color borderColor;
    /// The quadrilateral shown now (main queue).
    std::shared_ptr<platform::ShapeLayer> frameLayer;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Stops listening to the tracker; the overlay base's clean-up is not run.
    void cleanup() override;
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;
    /// Projects the target's corners and draws them; a corner that cannot be placed on screen
    /// (not finite, or beyond the range of whole screen coordinates) hides the frame instead.
    virtual void showFrame(const KavriTrackingResult& result);
    /// Removes the quadrilateral (on the main queue).
    virtual void hideFrame();
    /// Strokes the shown quadrilateral in borderColor (main queue).
    void setBorderColor();

    /// The target's corners (top left, top right, bottom right, bottom left) on a screen of
    /// `screen` size showing the portrait camera frame of `camera` dimensions at the screen's
    /// height, centred horizontally; truncated to whole points. None when a corner is not finite
    /// or lies outside the 64-bit integer range.
    static std::optional<std::array<platform::Point, 4>> screenCorners(const KavriTrackingResult& result,
                                                                       KavriCameraDimensions camera,
                                                                       platform::Size screen);

protected:
    void stopListening();

private:
    void drawFrame(const std::array<platform::Point, 4>& corners);
    const std::shared_ptr<KavriTrackingServiceProtocol> tracking;
    const std::shared_ptr<KavriCaptureServiceProtocol> camera;
    std::shared_ptr<KavriTrackingServiceListener> forwarder;
    std::weak_ptr<KavriTrackingServiceProtocol> listened;
};

/// The tracked quadrilateral whose colour follows a step service: Confirmation on SUCCESS,
/// Primary_Tracking on FAILURE, unchanged otherwise. Observes the service from onShow() to
/// cleanup(), weakly; the colour changes on the main queue.
class KavriStateObserverTrackingFrameOverlay : public KavriTrackingFrameOverlay {
public:
    explicit KavriStateObserverTrackingFrameOverlay(std::shared_ptr<KavriServiceBase> serviceBase,
                                                    std::shared_ptr<KavriTrackingServiceProtocol> tracking = nullptr,
                                                    std::shared_ptr<KavriCaptureServiceProtocol> camera = nullptr);
    ~KavriStateObserverTrackingFrameOverlay() override;

    const std::shared_ptr<KavriServiceBase> serviceBase;

    /// Back to the tracking colour, then follows serviceBase (the argument is not used).
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

private:
    class ServiceObserver;
    std::shared_ptr<ServiceObserver> serviceObserver;
};

}  // namespace kavri
