#include <gtest/gtest.h>

#include "PresenterTestSupport.hpp"
#include "presentation/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

/// Counts the removals an overlay asks for.
class RemovalRecorder : public KavriOverlayPresenting {
public:
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override {
        removed.push_back(overlay);
        overlay->cleanup();
    }
    std::vector<std::shared_ptr<KavriOverlayView>> removed;
};

// The selfie review screen is still a stand-in, and its table entry holds the overlay queue until
// the screen removes itself: the stand-in must go when the real screen would, or the session
// stalls behind it.
class SelfieReviewStubTest : public test::ManualClockTest {
protected:
    /// A fresh review screen on screen for a picture under review.
    void showReview() {
        service = std::make_shared<test::FakeStepService>(
            "FaceComparisonService",
            std::vector<SessionState>{SS::FACE_FRONTAL_IMAGE_VERIFICATION, SS::FACE_COMPARISON});
        recorder = std::make_shared<RemovalRecorder>();
        service->setSessionState(SS::FACE_FRONTAL_IMAGE_VERIFICATION);
        service->changeOwnStateTo(VS::WAITING_FOR_INPUT);
        KavriCompositeOverlayBuilder builder;
        builder.add(KavriOverlayFactory().selfiePreviewManual(service, false));
        screen = builder.build();
        screen->presenter = recorder;
        screen->createView({0, 0, 375, 812});
        screen->onShow(service);
        runUntilIdle();
    }

    std::shared_ptr<test::FakeStepService> service;
    std::shared_ptr<RemovalRecorder> recorder;
    std::shared_ptr<KavriOverlayView> screen;
};

TEST_F(SelfieReviewStubTest, GoesWhenTheRealScreenWould) {
    struct Step {
        SessionState sessionState;
        ServiceState serviceState;
    };
    struct Case {
        const char* road;
        std::vector<Step> beforeClosing;  // the screen stays through these
        Step closing;
    };
    const std::vector<Case> cases{
        {"redo", {}, {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED}},
        {"kept, accepted without a comparison",
         {{SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STOPPED},
          {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED}},
         {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS}},
        {"kept, rejected",
         {{SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STOPPED},
          {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED}},
         {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED}},
        {"kept, compared",
         {{SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STOPPED},
          {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED},
          {SS::FACE_COMPARISON, VS::STARTED},
          {SS::FACE_COMPARISON, VS::RESPONSE_RECEIVED}},
         {SS::FACE_COMPARISON, VS::SUCCESS}},
    };
    for (const auto& road : cases) {
        SCOPED_TRACE(road.road);
        showReview();
        auto apply = [&](const Step& step) {
            service->setSessionState(step.sessionState);
            service->changeOwnStateTo(step.serviceState);
            runUntilIdle();
        };
        for (const auto& step : road.beforeClosing) apply(step);
        EXPECT_TRUE(recorder->removed.empty());
        apply(road.closing);
        ASSERT_EQ(recorder->removed.size(), 1u);
        EXPECT_EQ(recorder->removed[0], screen);
        // Once removed, it follows the service no more.
        EXPECT_TRUE(service->observers().empty());
    }
}

}  // namespace
}  // namespace kavri
