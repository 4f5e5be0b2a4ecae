/*
 * Shared fixture for the liveness screen tests, built on `OverlayScreensTest`. `SetUp` resets the
 * style, texts and animation assets, installs a router double as the shared router, and makes a
 * window at the current profile. `TearDown` drains pending work, removes the router, restores the
 * tall profile, and resets assets and texts. `faceCameraWindow` replaces the window with one of a
 * chosen profile over a synthetic face picture. `frameInWindow` lays the window out before
 * converting a view's bounds, so measurements always reflect pending changes.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>

#include "ManualClockFixture.hpp"
#include "OverlayShowing.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {

/// Manual clock, built-in theme, texts and animations, a recording channel and a router double,
/// and a window of the chosen profile; the default profile comes back afterwards.
class LivenessScreensTest : public OverlayScreensTest {
protected:
    void SetUp() override {
        OverlayScreensTest::SetUp();
        KavriStyle::reset();
        KavriTextService::shared().reset();
        KavriAnimationAssets::reset();
        router = std::make_shared<RouterDouble>();
        // Screens reach the router through the shared instance, so installing the double there
        // lets tests count its popups.
        KavriUIRouterProtocol::sharedInstance() = router;
        window = platform::Window::make();
    }
    void TearDown() override {
        // Pending work is run first, so nothing queued can reach the router after it is removed.
        runUntilIdle();
        RouterDouble::uninstall();
        // Restores the tall profile as the default for the next test.
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        OverlayScreensTest::TearDown();
    }

    /// The liveness screens' texts, in English.
    static void importLivenessTexts() {
        KavriTextService::shared().importTexts({
            {"kavri.platform.liveness.v4.instruction.right.message", "Slowly turn your head to the right"},
            {"kavri.platform.liveness.v4.instruction.left.message", "Slowly turn your head to the left"},
            {"kavri.platform.liveness.v4.instruction.button", "Start"},
            {"kavri.platform.liveness.v4.instruction.stop", "Stop"},
            {"kavri.platform.liveness.v4.popup.eyes.focus.message", "Keep your eyes on the screen"},
            {"kavri.platform.liveness.v4.popup.face.right.message", "Now turn your head to the right"},
            {"kavri.platform.liveness.v4.popup.face.left.message", "Now turn your head to the left"},
            {"kavri.platform.liveness.v4.waiting.verify.message", "One moment, we check the picture"},
            {"kavri.platform.liveness.v4.success.message", "Well done"},
        });
    }
    /// A window of `profile` with the front camera's face picture filling it.
    void faceCameraWindow(const platform::DeviceProfile& profile, uint64_t frame = 0) {
        platform::Screen::main().setProfile(profile);
        // The window is made after the profile is set, so its bounds take the profile's size; the
        // earlier window is dropped.
        window = platform::Window::make();
        const auto bounds = window->bounds();
        platform::SyntheticFaceScene scene;
        // The scene is rendered at the window's size in BGR and converted to RGBA, the layout
        // `Image::fromRgba` takes.
        const cv::Mat bgr = scene.renderFrame(frame, cv::Size(int(bounds.width()), int(bounds.height())));
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        auto picture = std::make_shared<platform::ImageView>(bounds);
        picture->setImage(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
        window->addSubview(picture);
    }
    /// `view`'s frame in window coordinates.
    platform::Rect frameInWindow(const platform::View& view) const {
        window->layoutIfNeeded();
        // The view's own bounds are converted into the window's coordinates.
        return view.convertRect(view.bounds(), window.get());
    }

    // Set in each `SetUp`; tests read and reset its popup counter.
    std::shared_ptr<RouterDouble> router;
};

}  // namespace kavri::test
