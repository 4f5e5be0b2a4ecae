#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/imgproc.hpp>

#include "ManualClockFixture.hpp"
#include "PictureProbes.hpp"
#include "RecordingSender.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri::test {

/// Builds `overlay` for the window's bounds, adds its root view and shows it for `service`, as
/// the presenter does.
inline void showOverlay(platform::Window& window, KavriOverlayView& overlay,
                        const std::shared_ptr<KavriServiceBase>& service) {
    auto root = overlay.createView(window.bounds());
    window.addSubview(root);
    root->layoutIfNeeded();
    overlay.onShow(service);
}

/// Takes `overlay` off the screen as the presenter does.
inline void hideOverlay(KavriOverlayView& overlay) {
    overlay.view->removeFromSuperview();
    overlay.cleanup();
}

/// A manual-clock test of screens: a window that the test makes, a recording channel, and the
/// presenter's showing and hiding, each run until the main queue is idle.
class OverlayScreensTest : public ManualClockTest {
protected:
    /// Builds and shows `overlay` in the window as the presenter does, for `service`.
    void show(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service) {
        showOverlay(*window, overlay, service);
        runUntilIdle();
    }
    /// Takes `overlay` off the screen as the presenter does.
    void hide(KavriOverlayView& overlay) {
        hideOverlay(overlay);
        runUntilIdle();
    }
    /// The channel goes up or down, and the broker says so.
    void postConnection(bool status) {
        sender->connected = status;
        platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr,
                                                           {{"status", status}});
        runUntilIdle();
    }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<platform::Window> window;
};

/// The close cross of a capture screen as a person sees it (the animated button, or the plain
/// cross without the animation); none when the screen has no close overlay.
inline std::shared_ptr<platform::View> closeCrossOf(const KavriCompositeOverlay& screen) {
    for (const auto& child : screen.children()) {
        if (auto close = std::dynamic_pointer_cast<KavriAbortOverlay>(child)) {
            if (close->lottieCloseButton()) return close->lottieCloseButton();
            return close->iconImage.lock();
        }
    }
    return nullptr;
}

/// The torch button of a capture screen as a person sees it (the animated switch, or the plain
/// toggle without the animation); none when the screen has no torch.
inline std::shared_ptr<platform::View> torchButtonOf(const KavriCompositeOverlay& screen) {
    for (const auto& child : screen.children()) {
        if (auto torch = std::dynamic_pointer_cast<KavriFlashlightOverlay>(child)) {
            if (torch->lottieFlashButton && !torch->lottieFlashButton->isHidden()) return torch->lottieFlashButton;
            return torch->flashButton.lock();
        }
    }
    return nullptr;
}

/// Where the card's hole lies on `screen`.
inline platform::Rect holeOn(const platform::View& screen, const KavriBaseMaskView& mask) {
    return mask.convertRect(mask.maskRect(), &screen);
}

/// Whether the screen below `overlay` (the camera picture) is seen in the card's hole: the
/// overlay alone draws nothing near the top of the hole (clear of the hint bubble in its middle),
/// while it darkens the screen beside the card.
inline bool showsTheCameraInTheHole(KavriOverlayView& overlay, const KavriBaseMaskView& mask) {
    const auto alone = pictureOf(*overlay.view);
    const auto hole = holeOn(*overlay.view, mask);
    const bool clearInTheHole = alone->pixel(int(hole.midX()), int(hole.minY() + 12)).alpha == 0;
    const bool darkBeside = alone->pixel(2, int(hole.midY())).alpha > 0.2;
    return clearInTheHole && darkBeside;
}

/// A synthetic camera picture filling `bounds`, as the preview shows it under the overlays.
inline std::shared_ptr<platform::ImageView> cameraPicture(const platform::Rect& bounds) {
    platform::SyntheticDocumentScene scene(3);
    const cv::Mat bgr = scene.renderFrame(0, cv::Size(int(bounds.width()), int(bounds.height())));
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    auto picture = std::make_shared<platform::ImageView>(bounds);
    picture->setImage(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
    return picture;
}

}  // namespace kavri::test
