#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "OverlayShowing.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "tests/services/StepServiceFixtures.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {

/// Records the removals an overlay asks of its presenter, cleaning the overlay up as the
/// presenter does.
class RemovalRecorder : public KavriOverlayPresenting {
public:
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override {
        removed.push_back(overlay);
        if (overlay->view) overlay->view->removeFromSuperview();
        overlay->cleanup();
    }
    std::vector<std::shared_ptr<KavriOverlayView>> removed;
};

/// The selfie step's services on a recording channel and a fake camera: the user's picture
/// comes from the synthetic face scene through the frame store, as the front camera delivers it.
class SelfieScreensTest : public OverlayScreensTest {
protected:
    void SetUp() override {
        OverlayScreensTest::SetUp();
        RequestFactory::setSessionKey("SESSION");
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        savedSelectByUser = KavriSDK::shared().config().shouldSelfieSelectByUser;
        setSelectByUser(true);
        router = RouterDouble::install();
        window = platform::Window::make();
    }
    void TearDown() override {
        faceComparison->stop();
        runUntilIdle();
        dataCenter->shutdown();
        setSelectByUser(savedSelectByUser);
        RouterDouble::uninstall();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        OverlayScreensTest::TearDown();
    }

    static void setSelectByUser(bool value) { KavriSDK::shared().config().shouldSelfieSelectByUser = value; }

    /// The frontal picture step waiting for the user.
    void startFrontal() {
        faceComparison->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
        runUntilIdle();
    }
    /// The front camera delivers its next frame.
    void deliverFrame() {
        dataCenter->pushNewImage(faceFrame(++frames));
        runUntilIdle();
    }
    /// `overlay` registered with a presenter that records its removals.
    template <typename Overlay>
    std::shared_ptr<Overlay> registered(std::shared_ptr<Overlay> overlay) {
        overlay->presenter = presenter;
        return overlay;
    }
    /// Whether `observer` is among the service's observers.
    template <typename Observer>
    bool isObserving(const std::shared_ptr<Observer>& observer) const {
        const auto all = faceComparison->observers();
        return observer && std::find(all.begin(), all.end(), observer) != all.end();
    }
    /// How often the channel saw `call` ("send SHOW_INSTRUCTION").
    size_t callsOf(const std::string& call) const {
        const auto calls = sender->calls();
        return size_t(std::count(calls.begin(), calls.end(), call));
    }
    /// The children of a composite by class name.
    static std::vector<std::string> childClasses(const KavriCompositeOverlay& composite) {
        std::vector<std::string> names;
        for (const auto& child : composite.children())
            names.push_back(KavriOverlayView::layoutNameOf(child->className()).value_or(""));
        return names;
    }

    bool savedSelectByUser = false;
    uint64_t frames = 0;
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriFaceComparisonService> faceComparison =
        std::make_shared<KavriFaceComparisonService>(sender, dataCenter, nullptr, camera);
    std::shared_ptr<KavriInstructionsService> instructions =
        std::make_shared<KavriInstructionsService>(sender, nullptr, camera);
    std::shared_ptr<RemovalRecorder> presenter = std::make_shared<RemovalRecorder>();
    std::shared_ptr<RouterDouble> router;
};

}  // namespace kavri::test
