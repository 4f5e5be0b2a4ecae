#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriStartDocumentComponentService;

/// A dotted card outline of fixed proportions (7 high for 9 wide, 85 % of the view's width),
/// centred and shifted up by 7 % of the view's height, over the camera preview. A plain view with
/// a clear background that resizes with its container. Main queue only.
class KavriCardFrameOverlay : public KavriOverlayView {
public:
    const double RELATIVE_MASK_WIDTH_IN_PERCENT = 0.85;
    const double VERTICAL_SHIFT_IN_PERCENT = 0.07;
    const double RATIO_HEIGHT_TO_WIDTH = 7.0 / 9.0;
    const double CORNER_RADIUS = 0;

    /// The outline image once drawn.
    std::shared_ptr<platform::ImageView> dottedLineImage;

    /// A clear view of `frame` with the outline.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Adds the outline, tinted Primary, to `view` and keeps it in dottedLineImage.
    virtual void enableOverlay(const std::shared_ptr<platform::View>& view);
    /// Where the outline goes in a view of `bounds`.
    platform::Rect getDottedLineFrame(const platform::Rect& bounds) const;

protected:
    /// A clear view of `frame` following its container's size, kept as the root view.
    std::shared_ptr<platform::View> makeClearView(const platform::Rect& frame);
    /// A new outline image view with `frame`, added to `view`.
    std::shared_ptr<platform::ImageView> addOutline(platform::View& view, const platform::Rect& frame);
};

/// The card outline, hidden while the document tracker holds the document. It listens to the
/// tracker from createView() to cleanup(), weakly.
class KavriTrackingServiceCardFrameOverlay : public KavriCardFrameOverlay, public KavriTrackingServiceListener {
public:
    /// Where the tracker results come from; none means the orchestrator's tracking service.
    explicit KavriTrackingServiceCardFrameOverlay(std::shared_ptr<KavriTrackingServiceProtocol> tracking = nullptr);
    ~KavriTrackingServiceCardFrameOverlay() override;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;
    /// Tracking thread: on the main queue, hides the outline while the document is tracked.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    void stopListening();
    const std::shared_ptr<KavriTrackingServiceProtocol> tracking;
    std::shared_ptr<KavriTrackingServiceListener> forwarder;
    std::weak_ptr<KavriTrackingServiceProtocol> listened;
};

/// The dotted outline of an additional document, of the aspect ratio the server gave for the
/// component, centred in a band its owner chooses (enableViewPort). Main queue only.
class KavriDocumentComponentCardFrameOverlay : public KavriCardFrameOverlay {
public:
    explicit KavriDocumentComponentCardFrameOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService);

    /// Tells the width and height ratio.
    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;

    /// A clear view without outline.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Adds one outline centred in `band` (root view coordinates; its x is not added): the
    /// component's ratio covering a share of the band, zero-sized when the band or a ratio is
    /// not positive. Nothing without a root view.
    void enableViewPort(const platform::Rect& band);
};

}  // namespace kavri
