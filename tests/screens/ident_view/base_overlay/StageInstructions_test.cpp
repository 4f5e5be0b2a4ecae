/*
 * Tests KavriNewStageInstructionsOverlay with test doubles in place of its collaborators.
 * SwitchableSender counts sends and reports a connection state that can be changed.
 * RecordingInstructionsService counts proceed and sendRequest calls, RemovalRecorder collects the
 * overlays it is asked to remove, and RouterDouble counts no-connection popups. makeStage wires a
 * stage to the recorder, and show hosts it, calls onShow with the service and lays it out. The
 * tests then press or tap the start button and advance the clock to follow the request, the
 * slide-out, the removal and the handling of a lost connection.
 */
#include <gtest/gtest.h>

#include "OverlayScreen.hpp"
#include "RouterDouble.hpp"
#include "ViewsFixture.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"
#include "services/KavriInstructionsService.hpp"
#include "theme/KavriFontAssets.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

// send only increments the sent count; setting connected to false makes isConnected report an
// offline state.
class SwitchableSender : public RequestSender {
public:
    void send(const std::shared_ptr<const Sendable>&) override { ++sent; }
    void purgeQueue() override {}
    bool isConnected() const override { return connected; }
    bool connected = true;
    int sent = 0;
};

/// An instruction service that records what the stage asks of it.
class RecordingInstructionsService : public KavriInstructionsService {
public:
    // Only the sender is passed; the other two constructor arguments are null.
    explicit RecordingInstructionsService(std::shared_ptr<SwitchableSender> sender)
        : KavriInstructionsService(sender, nullptr, nullptr) {}
    void proceed() override { ++proceeded; }
    void sendRequest() override { ++requests; }
    int proceeded = 0;
    int requests = 0;
};

class RemovalRecorder : public KavriOverlayPresenting {
public:
    // Records the overlay instead of removing it, so the tests can compare it with the stage.
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override { removed.push_back(overlay); }
    std::vector<std::shared_ptr<KavriOverlayView>> removed;
};

class StageInstructionsTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // install returns the double that counts popups; TearDown uninstalls it.
        router = test::RouterDouble::install();
        sender = std::make_shared<SwitchableSender>();
        service = std::make_shared<RecordingInstructionsService>(sender);
        presenter = std::make_shared<RemovalRecorder>();
    }
    void TearDown() override {
        test::RouterDouble::uninstall();
        ViewsTest::TearDown();
    }
    // Both flags default to false; they are passed as the isGif and isAutoImageSize arguments.
    std::shared_ptr<KavriNewStageInstructionsOverlay> makeStage(bool isGif = false, bool isAutoImageSize = false) {
        auto stage = std::make_shared<KavriNewStageInstructionsOverlay>(
            std::vector<std::string>{"KAVRI_User_Oval"}, "Selfie", "Look into the camera",
            "Hold the phone at eye level in good light.", "Start", false, isGif, isAutoImageSize, nullptr, false);
        // Set before showing, so that the removal after the slide-out reaches the recorder.
        stage->presenter = presenter;
        return stage;
    }
    /// Shows the stage as the presenter does, with the service.
    void show(const std::shared_ptr<KavriNewStageInstructionsOverlay>& stage) {
        screen = std::make_unique<test::OverlayScreen>(stage);
        // Called after hosting, as a presenter would; the start test shows it calls proceed once.
        stage->onShow(service);
        // Layout is forced so that frames and constraint effects read settled values.
        screen->window->layoutIfNeeded();
    }

    std::shared_ptr<test::RouterDouble> router;
    std::shared_ptr<SwitchableSender> sender;
    std::shared_ptr<RecordingInstructionsService> service;
    std::shared_ptr<RemovalRecorder> presenter;
    std::unique_ptr<test::OverlayScreen> screen;
};

TEST_F(StageInstructionsTest, FontsAndImageShareFollowTheScreenSize) {
    struct Case {
        DeviceProfile profile;
        double header, sub, multiplier;
    };
    // Header sizes are 20.01, 22 and 24; sub-text sizes are 14, 16 and 18; image-height
    // multipliers are 0.2, 0.25 and 0.5, for small, medium and tall in that order.
    for (const auto& c : {Case{DeviceProfile::small(), 20.01, 14, 0.2}, Case{DeviceProfile::medium(), 22, 16, 0.25},
                          Case{DeviceProfile::tall(), 24, 18, 0.5}}) {
        SCOPED_TRACE(c.profile.name);
        useProfile(c.profile);
        auto stage = makeStage();
        show(stage);
        EXPECT_EQ(stage->titleLabel.lock()->font(), FontFaces::toFont(FontFace::Light, c.header));
        EXPECT_EQ(stage->textInstructions.lock()->font(), FontFaces::toFont(FontFace::Bold, c.header));
        // Here font is read as a field, unlike the two labels above.
        EXPECT_EQ(stage->subTextInstructions.lock()->font, FontFaces::toFont(FontFace::Light, c.sub));
        EXPECT_DOUBLE_EQ(stage->containerHeighConstraint->multiplier(), c.multiplier);
        EXPECT_TRUE(stage->containerHeighConstraint->isActive());
        // The image container's height is the top container's height times the multiplier; for
        // example, 400 at tall gives 200.
        EXPECT_NEAR(stage->imageContainerView.lock()->frame().height(),
                    stage->topContainerview.lock()->frame().height() * c.multiplier, 1e-6);
    }
}

TEST_F(StageInstructionsTest, AutoImageSizeNeverMakesTheImageTallerThanItsRatio) {
    auto stage = makeStage(false, true);
    show(stage);
    auto container = stage->imageContainerView.lock();
    auto top = stage->topContainerview.lock();
    // The expected value is the container width times the image ratio, divided by the top
    // container's height, and the multiplier is 0.05 below it. For example, 300 × 0.8 / 400 = 0.6
    // gives 0.55.
    const double expected = container->frame().width() * stage->ratioOfHeightPerWidthOfImage() / top->frame().height();
    EXPECT_NEAR(stage->containerHeighConstraint->multiplier(), expected - 0.05, 1e-6);
}

TEST_F(StageInstructionsTest, GifIllustrationGivesWayVertically) {
    auto still = makeStage(false);
    show(still);
    // The still image resists vertical compression at 749 and the gif at 250, so the gif gives up
    // height first.
    EXPECT_EQ(still->imageView.lock()->contentCompressionResistancePriority(platform::LayoutAxis::vertical), 749);
    auto gif = makeStage(true);
    show(gif);
    EXPECT_EQ(gif->imageView.lock()->contentCompressionResistancePriority(platform::LayoutAxis::vertical), 250);
}

TEST_F(StageInstructionsTest, StartSendsTheStepRequestAndSlidesAway) {
    auto stage = makeStage();
    show(stage);
    EXPECT_EQ(service->proceeded, 1);
    EXPECT_EQ(stage->buttonStart.lock()->title(platform::stateNormal), "Start");
    // While connected, one press sends one request; half a second later the stage has asked to be
    // removed, and no popup was shown.
    stage->buttonStart.lock()->sendActions(platform::touchUpInside);
    EXPECT_EQ(service->requests, 1);
    advanceSeconds(0.5);
    ASSERT_EQ(presenter->removed.size(), 1u);
    EXPECT_EQ(presenter->removed[0], stage);
    EXPECT_EQ(router->noConnectionPopups, 0);
}

// The screen before the stage has its button where the stage's start button will be; its click
// brings the stage, which slides in over 0.4 s. A second click 50 ms later lands on nothing; a
// click once the stage is in place starts the step.
TEST_F(StageInstructionsTest, ASecondClickLandsOnNothingWhileTheStageSlidesIn) {
    auto stage = makeStage();
    auto window = platform::Window::make();
    // Where the start button sits once the stage is in place.
    auto measured = stage->createView(window->bounds());
    window->addSubview(measured);
    window->layoutIfNeeded();
    auto start = stage->buttonStart.lock();
    // Converted to window coordinates, so the tap aims at the button's centre as the window sees
    // it.
    const auto startFrame = start->convertRect(start->bounds(), window.get());
    measured->removeFromSuperview();
    const platform::Point aim{startFrame.midX(), startFrame.midY()};

    // A plain button with the start button's frame plays the screen before the stage.
    auto before = std::make_shared<platform::Button>(startFrame);
    window->addSubview(before);
    int confirmed = 0;
    before->addTarget(
        this,
        [&](platform::Control&) {
            ++confirmed;
            // The session moves on: the presenter swaps the screens.
            before->removeFromSuperview();
            auto root = stage->createView(window->bounds());
            window->addSubview(root);
            stage->onShow(service);
        },
        platform::touchUpInside);

    // The first tap hits the earlier button, whose handler builds and shows the stage.
    EXPECT_TRUE(platform::UiTestDriver::tapAt(*window, aim));
    EXPECT_EQ(confirmed, 1);
    advanceSeconds(0.05);
    // At 50 ms into the 0.4 s slide, the tap hits no control and no request is sent.
    EXPECT_FALSE(platform::UiTestDriver::tapAt(*window, aim)) << "the second click lands on nothing";
    EXPECT_EQ(service->requests, 0);

    // Together with the earlier 0.05 s this makes 0.4 s, so the slide has ended and the tap
    // reaches the start button.
    advanceSeconds(0.35);
    EXPECT_TRUE(platform::UiTestDriver::tapAt(*window, aim)) << "in place, the stage takes the click";
    EXPECT_EQ(service->requests, 1);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(StageInstructionsTest, StartWithoutAConnectionKeepsTheStageAndWaitsForIt) {
    auto stage = makeStage();
    show(stage);
    // The connection is dropped only after show, so onShow ran while connected.
    sender->connected = false;
    auto button = stage->buttonStart.lock();
    button->sendActions(platform::touchUpInside);
    // A second is enough for the half-second slide-out seen while connected, yet the stage stays,
    // sends no request and shows one popup.
    advanceSeconds(1);
    EXPECT_EQ(service->requests, 0);
    EXPECT_TRUE(presenter->removed.empty());
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(button->isEnabled());
    // While offline the button is disabled and dimmed to 0.3.
    EXPECT_DOUBLE_EQ(button->alpha(), 0.3);

    // Reporting the connection back restores the button's state and full alpha.
    stage->onNetworkStatusChanged(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
}

TEST_F(StageInstructionsTest, StartWithoutAnInstructionServiceShowsThePopup) {
    auto stage = makeStage();
    // onShow is never called, so the stage has no service; a press shows the popup and the sender
    // stays untouched.
    screen = std::make_unique<test::OverlayScreen>(stage);  // shown without a service
    stage->buttonStart.lock()->sendActions(platform::touchUpInside);
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_EQ(sender->sent, 0);
}

}  // namespace
}  // namespace kavri
