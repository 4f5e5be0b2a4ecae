#pragma once

#include <memory>

#include "FakeCaptureService.hpp"
#include "ListeningTracker.hpp"
#include "OverlayShowing.hpp"
#include "OverlayTestSupport.hpp"
#include "RecordingSender.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri::test {

/// The reading and security services of one session on a recording channel, a camera double and
/// a tracker whose results the test hands out; a window to show the screens in, and a presenter
/// double that records which overlays asked to leave.
class OlderScreensTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        window = platform::Window::make();
        auto dataCenter = std::make_shared<KavriDataCenter>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, camera);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, camera);
        ocr = std::make_shared<KavriOCRService>(sender, segmentation, classification, camera, tracker);
        security =
            std::make_shared<KavriSecurityService>(sender, dataCenter, segmentation, classification, camera, tracker);
    }
    void TearDown() override {
        security->stop();
        ocr->stop();
        ViewsTest::TearDown();
    }

    /// Builds and shows `overlay` as the presenter does, registered with the presenter double.
    void show(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service) {
        overlay.presenter = presenter;
        showOverlay(*window, overlay, service);
        runUntilIdle();
    }
    /// Takes `overlay` off the screen as the presenter does.
    void hide(KavriOverlayView& overlay) {
        hideOverlay(overlay);
        runUntilIdle();
    }
    size_t closeRequests() const { return presenter->removed.size(); }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<ListeningTracker> tracker = std::make_shared<ListeningTracker>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<KavriOCRService> ocr;
    std::shared_ptr<KavriSecurityService> security;
    std::shared_ptr<platform::Window> window;
};

}  // namespace kavri::test
