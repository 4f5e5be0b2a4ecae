/*
 * Tests the vendor liveness instruction screen in a session with a running service broker, a fake
 * channel and the vendor SDK double driven by scripted sessions. The fixture builds the broker,
 * services, camera double and the composite under test as fields. SetUp starts the broker and the
 * instruction step, and show puts the composite up as a presenter would, then waits for the SDK to
 * initialise. Each test taps start with a script and lets the session end on the manual clock. It
 * then reads the gray cover over the identification view, the requests sent, the router double's
 * popups and the camera's restarts. Looping tests call TearDown and SetUp themselves, so each case
 * starts from a freshly started broker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "AnalyticsCapture.hpp"
#include "EnglishTexts.hpp"
#include "FaceTecSupport.hpp"
#include "FakeCaptureService.hpp"
#include "OverlayShowing.hpp"
#include "ProfilePicture.hpp"
#include "RouterDouble.hpp"
#include "StdoutCapture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/foundation/BooleanObject.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/facetec/FaceTecGlobalState.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "screens/ident_view/face/vendor/KavriFacetecInstructionCompositeOverlayView.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "tests/services/SessionFlowFakes.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {
namespace {

using platform::FaceTecSDK;
using platform::FaceTecSessionScript;

class FacetecInstructionTest : public ManualClockTest {
protected:
    // One encryption key is made for the whole suite and kept in a static, since every SetUp hands
    // the same key to the global state.
    static void SetUpTestSuite() { key = makeFaceScanEncryptionKey(); }
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        FaceTecSDK::sdk().reset();
        // TearDown clears the key again, so each test gets it only through this call.
        FaceTecGlobalState::setFaceScanEncryptionKey(key);
        router = RouterDouble::install();
        broker->setWebSocketClient(channel);
        broker->registerService(instructions);
        broker->registerService(facetec);
        // A running session: the broker reconnects for none other.
        channel->outcomes = {true};
        // The connect made by start is drained, then the channel's calls are cleared, so the
        // tests' call lists hold only their own traffic.
        broker->start(std::nullopt, "ABC-DEFGH", "SESSION");
        runUntilIdle();
        channel->calls.clear();
        // From here the channel reports connected, so start taps send unless a test disconnects
        // it.
        channel->connected = true;
        instructions->start(SessionState::SHOW_FACETEC_INSTRUCTION);
        // The identification view fills the window; the composite, the cover and the presented
        // vendor screen all hang on it.
        identification->view()->setFrame(window->bounds());
        window->addSubview(identification->view());
    }
    void TearDown() override {
        // The broker is shut down first, so no session work runs while the doubles and global SDK
        // state are reset.
        broker->shutdown();
        RouterDouble::uninstall();
        KavriTextService::shared().reset();
        FaceTecSDK::sdk().reset();
        FaceTecGlobalState::setFaceScanEncryptionKey("");
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        KavriTextService::shared().reset();
        ManualClockTest::TearDown();
    }

    // The lambda reads the identification field at call time, so a replaced view controller is the
    // one the screen gets.
    KavriFacetecInstructionsOverlayView::Session session() {
        return {broker.get(), camera, LivenessCheckProcessor::Relay{dataCenter, facetec},
                [this] { return identification; }};
    }
    /// Shows the registered composite, as the presenter does, and waits (bounded) for the SDK.
    std::shared_ptr<KavriFacetecInstructionsOverlayView> show() {
        // The root is given the identification view's bounds and laid out before onShow, so the
        // screen measures its final frames when it shows.
        auto root = composite->createView(identification->view()->bounds());
        identification->view()->addSubview(root);
        root->layoutIfNeeded();
        composite->onShow(instructions);
        waitForInitialisation();
        return composite->instruction();
    }
    void waitForInitialisation() {
        // The SDK answers on another queue; the answer then moves to the main queue.
        for (int i = 0; i < 1000 && !FaceTecSDK::sdk().isInitialized(); ++i) std::this_thread::yield();
        ASSERT_TRUE(initializeFaceTecSDK(key));  // later than the screen's own answer, by the queue's order
        // The drain delivers both the screen's own initialisation answer and the one above before
        // the test reads the button.
        runUntilIdle();
    }
    /// Taps start with the person acting out `script` in the vendor session, to its end.
    void start(KavriFacetecInstructionsOverlayView& screen, const FaceTecSessionScript& script) {
        // The script must be set before the tap, because the tap opens the session that plays it.
        FaceTecSDK::sdk().setSessionScript(script);
        screen.buttonStart->sendActions(platform::touchUpInside);
        runUntilIdle();
    }
    // Five seconds of manual clock is what the tests allow a scripted session to play to its end
    // and the screen to react.
    void finishSession() { advanceSeconds(5); }
    // The cover is found by its mask gray background among the identification view's direct
    // subviews; any other direct subview of that colour would count too.
    bool covered() const {
        const auto& views = identification->view()->subviews();
        return std::any_of(views.begin(), views.end(),
                           [](const auto& view) { return view->backgroundColor() == KavriFacetecMaskView::maskGray; });
    }
    // Counts the requests, among all the channel sent, that acknowledge the vendor instruction
    // step.
    size_t instructionRequests() const {
        return std::count_if(channel->sent.begin(), channel->sent.end(), [](const auto& request) {
            return sentState(request) == SessionState::SHOW_FACETEC_INSTRUCTION;
        });
    }
    // rfind at position 0 is a prefix test; each call starting with "unfreeze" counts as one
    // camera restart.
    int restarts() const {
        return int(std::count_if(camera->calls.begin(), camera->calls.end(),
                                 [](const std::string& call) { return call.rfind("unfreeze", 0) == 0; }));
    }
    // Enabled means full alpha, disabled means 0.3, and the two are checked together.
    static void expectStart(const KavriFacetecInstructionsOverlayView& screen, bool enabled) {
        EXPECT_EQ(screen.buttonStart->isEnabled(), enabled);
        EXPECT_DOUBLE_EQ(screen.buttonStart->alpha(), enabled ? 1.0 : 0.3);
    }

    static inline std::string key;
    std::shared_ptr<RouterDouble> router;
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriInstructionsService> instructions =
        std::make_shared<KavriInstructionsService>(channel, nullptr, nullptr);
    std::shared_ptr<KavriFaceTecLivenessService> facetec =
        std::make_shared<KavriFaceTecLivenessService>(channel, dataCenter);
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    // The window takes the main screen's bounds when the fixture is built, before SetUp sets the
    // tall profile.
    std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Screen::main().bounds());
    std::shared_ptr<platform::ViewController> identification = std::make_shared<platform::ViewController>();
    // Fields are initialised in declaration order, and session() reads broker, camera, dataCenter,
    // facetec and identification. So composite must stay declared after all of them.
    std::shared_ptr<KavriFacetecInstructionCompositeOverlayView> composite =
        std::make_shared<KavriFacetecInstructionCompositeOverlayView>(session());
};

TEST_F(FacetecInstructionTest, StartStaysDisabledUntilTheSDKIsReadyOrTheConnectionReturns) {
    // With an unusable key the SDK does not initialise, so start stays disabled even after a
    // second.
    FaceTecGlobalState::setFaceScanEncryptionKey("not a key");
    auto root = composite->createView(identification->view()->bounds());
    identification->view()->addSubview(root);
    composite->onShow(instructions);
    auto screen = composite->instruction();
    expectStart(*screen, false);
    advanceSeconds(1);
    expectStart(*screen, false);
    // A network status change enables start even though the SDK is still not ready.
    screen->onNetworkStatusChanged(true);
    expectStart(*screen, true);

    // With the suite's key, clean-up followed by a fresh showing yields a new screen that starts
    // enabled.
    FaceTecGlobalState::setFaceScanEncryptionKey(key);
    composite->cleanup();
    auto ready = show();
    EXPECT_NE(ready, screen) << "each showing builds its own instruction screen";
    expectStart(*ready, true);
    // The SDK overlay background uses the cover's gray, and a low-light customization is set.
    EXPECT_EQ(FaceTecSDK::sdk().customization().overlayCustomization.backgroundColor, KavriFacetecMaskView::maskGray);
    ASSERT_TRUE(FaceTecSDK::sdk().lowLightCustomization());
}

TEST_F(FacetecInstructionTest, EachStartOpensASessionUnderACoverAndAcknowledgesTheStepOnce) {
    // The capture records the analytics events of the whole test.
    AnalyticsCapture analytics;
    auto screen = show();
    // The first start covers the identification view, presents the vendor screen, acknowledges the
    // step once and records the liveness service as the called one.
    start(*screen, FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::closedOnRetry));
    EXPECT_TRUE(covered());
    EXPECT_NE(identification->presentedViewController(), nullptr);
    EXPECT_EQ(instructionRequests(), 1u);
    EXPECT_EQ(screen->calledService, facetec);
    finishSession();
    EXPECT_FALSE(covered()) << "status 8 uncovers";

    // Collects what the second start prints.
    StdoutCapture out;
    start(*screen, FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::closedOnRetry));
    // The second start prints "do Nothing" and sends no further acknowledgement, yet opens another
    // session under a cover.
    EXPECT_NE(out.take().find("do Nothing"), std::string::npos);
    EXPECT_TRUE(covered());
    EXPECT_EQ(instructionRequests(), 1u) << "the step is acknowledged once";
    finishSession();
    const auto events = analytics.events();
    // The finished event is logged once, and the start button event twice, once per tap.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Facetec instruction finished*"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Video_selfie_Start button"), 2);
}

TEST_F(FacetecInstructionTest, AStartWithoutConnectionStillOpensTheSessionButSendsNothing) {
    auto screen = show();
    // The channel is disconnected before the tap.
    channel->connected = false;
    start(*screen, FaceTecSessionScript::closedBeforeScan());
    EXPECT_EQ(instructionRequests(), 0u);
    EXPECT_EQ(router->noConnectionPopups, 1);
    expectStart(*screen, false);
    EXPECT_TRUE(covered());
    EXPECT_NE(identification->presentedViewController(), nullptr);
    finishSession();
    EXPECT_TRUE(covered()) << "a session closed before any scan changes nothing";
}

TEST_F(FacetecInstructionTest, TheEndOfTheSessionDecidesWhatFollows) {
    struct Case {
        std::string name;
        FaceTecSessionScript script;
        bool coveredAfter;
        std::vector<bool> abortPopups;
        bool closed;
    };
    // A scan step with three audit pictures, which the processor here cannot relay.
    FaceTecSessionScript unrelayable{.steps = {{.kind = FaceTecSessionScript::Step::Kind::scan, .auditPictures = 3}}};
    // Each case gives the script, whether the cover is still up after the session and the abort
    // popups the router saw.
    const Case cases[] = {
        {"cancelled by the user", FaceTecSessionScript::cancel(2), false, {true}, false},
        {"closed on the retry screen", FaceTecSessionScript::cancel(8), false, {}, false},
        // A scan the processor cancelled because it could not be relayed: the user may start again.
        {"scan not relayable", unrelayable, false, {}, false},
        {"cancelled with another status", FaceTecSessionScript::cancel(3), true, {}, false},
        {"closed before any scan", FaceTecSessionScript::closedBeforeScan(), true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp per case restart the broker and the instruction step; the fields,
        // composite included, are not rebuilt.
        TearDown();
        SetUp();
        auto screen = show();
        start(*screen, c.script);
        finishSession();
        EXPECT_EQ(covered(), c.coveredAfter);
        EXPECT_EQ(router->abortPopups, c.abortPopups);
        // In every ending the instruction screen stays shown.
        EXPECT_NE(screen->view->superview(), nullptr);
    }
}

TEST_F(FacetecInstructionTest, SuccessClosesTheScreenAndUncoversAThirdOfASecondLater) {
    auto screen = show();
    start(*screen, FaceTecSessionScript::success());
    advanceSeconds(2);  // the user's scan is handed over
    // The true liveness response closes the composite at once but leaves the cover up for a delay.
    platform::NotificationCenter::defaultCenter().post(Notifications::responseFacetecLiveness,
                                                       std::make_shared<platform::BooleanObject>(true));
    runUntilIdle();
    EXPECT_EQ(screen->view->superview(), nullptr) << "the composite closed";
    EXPECT_TRUE(covered());
    // Still covered at 0.29 s and gone at 0.31 s, so the cover goes about a third of a second
    // after the response.
    advanceSeconds(0.29);
    EXPECT_TRUE(covered());
    advanceSeconds(0.02);
    EXPECT_FALSE(covered());
}

// In a session the overlay engine takes the closed screen off and cleans it up on its next turn;
// the cover still waits its third of a second, and goes then even when the screen has been built
// anew meanwhile.
TEST_F(FacetecInstructionTest, UnderTheOverlayEngineASuccessStillUncoversAThirdOfASecondLater) {
    for (const bool builtAnew : {false, true}) {
        SCOPED_TRACE(builtAnew ? "the screen built anew within the delay" : "the screen kept");
        TearDown();
        SetUp();
        KavriOverlayMultiPresenter::Environment environment;
        environment.broker = broker.get();
        const auto engine = KavriOverlayMultiPresenter::make(std::move(environment));
        // The composite reports its closing to the engine instead of to the fixture's default.
        composite->presenter = engine;
        auto screen = show();
        start(*screen, FaceTecSessionScript::success());
        advanceSeconds(2);  // the user's scan is handed over
        platform::NotificationCenter::defaultCenter().post(Notifications::responseFacetecLiveness,
                                                           std::make_shared<platform::BooleanObject>(true));
        runUntilIdle();
        EXPECT_EQ(screen->view->superview(), nullptr) << "the engine took the screen off";
        EXPECT_TRUE(covered());
        if (builtAnew) {
            // The weak pointer shows that the pending uncover does not keep the dropped screen
            // alive while the composite builds a new view.
            std::weak_ptr<KavriFacetecInstructionsOverlayView> gone = screen;
            screen.reset();
            composite->cleanup();
            composite->createView(identification->view()->bounds());
            EXPECT_TRUE(gone.expired());
        }
        advanceSeconds(0.29);
        EXPECT_TRUE(covered());
        advanceSeconds(0.02);
        EXPECT_FALSE(covered());
        // Each case shuts its engine down before the next TearDown.
        engine->shutdown();
    }
}

TEST_F(FacetecInstructionTest, AnInterruptedSessionClosesTheChannelQuietlyAndReconnects) {
    auto screen = show();
    // The result the channel gives to the reconnect that the interruption causes.
    channel->outcomes = {true};
    start(*screen, FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::interrupted));
    // Calls are cleared after the tap, so only what the session's end causes is read.
    channel->calls.clear();
    finishSession();
    // The interruption closes the channel and then opens it, and stops the instruction service,
    // while the cover stays up.
    ASSERT_GE(channel->calls.size(), 2u);
    EXPECT_EQ(channel->calls[0], "disconnect");
    EXPECT_EQ(channel->calls[1], "connect");
    EXPECT_EQ(instructions->getOwnState(), ServiceState::STOPPED);
    EXPECT_TRUE(covered()) << "the cover waits for the resumed session";
}

// A vendor session that the session's end did not stop: its interruption, reported to a screen
// already cleaned up, finds the broker ended and opens no channel for the ended session.
TEST_F(FacetecInstructionTest, AnInterruptionAfterTheSessionsEndDoesNotReconnect) {
    auto screen = show();
    channel->outcomes = {true};
    start(*screen, FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::interrupted));
    // The broker is shut down and the screen cleaned up while the vendor session is still running.
    broker->shutdown();
    composite->cleanup();
    channel->calls.clear();
    finishSession();
    // Neither a connect nor a RECONNECT request follows the late interruption.
    EXPECT_EQ(channel->count("connect"), 0u);
    EXPECT_EQ(channel->count("send RECONNECT"), 0u);
}

TEST_F(FacetecInstructionTest, AResumedSessionUncoversAndClosesTheScreenWhenItGoesOnElsewhere) {
    struct Case {
        std::string next;
        bool closes;
    };
    // Staying in the liveness steps keeps the screen; going on to frontal verification closes it.
    for (const auto& c : {Case{"FACETEC_LIVENESS", false}, Case{"SHOW_FACETEC_INSTRUCTION", false},
                          Case{"FACE_FRONTAL_IMAGE_VERIFICATION", true}}) {
        SCOPED_TRACE(c.next);
        TearDown();
        SetUp();
        camera->calls.clear();
        auto screen = show();
        channel->outcomes = {true};
        start(*screen, FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::interrupted));
        finishSession();
        // The broker receives a reconnect reply naming the next state, which is what the resumed
        // session acts on.
        broker->notify(Reply{.id = wire::fixint(7), .command = "RECONNECT", .next = c.next}.bytes());
        runUntilIdle();
        // In every case the reply restarts the camera exactly once.
        EXPECT_EQ(restarts(), 1);
        EXPECT_EQ(screen->view->superview() == nullptr, c.closes);
        // A staying screen uncovers at once; a closing one keeps the cover until its delay.
        EXPECT_EQ(covered(), c.closes) << "a closing screen uncovers later";
        // After 0.3 s the cover is gone in every case.
        advanceSeconds(0.3);
        EXPECT_FALSE(covered());
        // Cleaned up before the next case's TearDown and SetUp, so no screen of this case is left
        // observing.
        composite->cleanup();
    }
}

// The cover goes with the screen: a screen taken away before the notification that would have
// uncovered (the resumed session's, or none at all) never leaves it over the identification view.
TEST_F(FacetecInstructionTest, TheScreensCleanUpRemovesACoverLeftUp) {
    const std::pair<std::string, FaceTecSessionScript> endings[] = {
        {"cancelled with another status", FaceTecSessionScript::cancel(3)},
        {"closed before any scan", FaceTecSessionScript::closedBeforeScan()},
        {"interrupted, waiting for the resumed session",
         FaceTecSessionScript::cancel(platform::FaceTecSessionStatus::interrupted)},
    };
    for (const auto& [name, script] : endings) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        // The connect result for the reconnect an interrupted ending triggers.
        channel->outcomes = {true};
        auto screen = show();
        start(*screen, script);
        finishSession();
        ASSERT_TRUE(covered());
        // Clean-up alone takes the cover off.
        composite->cleanup();
        EXPECT_FALSE(covered());
        // The resumed session's notification comes too late to matter and changes nothing.
        broker->notify(Reply{.id = wire::fixint(7), .command = "RECONNECT", .next = "FACETEC_LIVENESS"}.bytes());
        runUntilIdle();
        EXPECT_FALSE(covered());
    }
}

TEST_F(FacetecInstructionTest, NoObserverOrDelayedBlockOutlivesTheScreen) {
    std::weak_ptr<KavriFacetecInstructionsOverlayView> gone;
    {
        // Inside the block the screen is cleaned up and the composite replaced, so once the local
        // pointer ends, nothing the test holds keeps the screen.
        auto screen = show();
        gone = screen;
        composite->cleanup();
        composite = std::make_shared<KavriFacetecInstructionCompositeOverlayView>(session());
        // After clean-up the reconnect notification no longer reaches the old screen.
        camera->calls.clear();
        // An observing screen would restart the camera on this notification, so a count of zero
        // shows the old screen stopped listening.
        platform::NotificationCenter::defaultCenter().post(Notifications::sendingReconnect);
        EXPECT_EQ(restarts(), 0);
    }
    // Expired means no observer or delayed block kept the screen alive.
    EXPECT_TRUE(gone.expired());
    // These posts and the drained queue run with the screen gone and must reach nothing of it.
    platform::NotificationCenter::defaultCenter().post(Notifications::sendingReconnect);
    platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr,
                                                       {{"status", true}});
    runUntilIdle();
}

TEST_F(FacetecInstructionTest, TheOvalAndTheFaceAnimationFollowTheScreenClass) {
    struct Case {
        platform::DeviceProfile profile;
        double top;
    };
    // The oval top depends on the profile: 80, 90 and 110 points.
    for (const auto& c : {Case{platform::DeviceProfile::small(), 80}, Case{platform::DeviceProfile::medium(), 90},
                          Case{platform::DeviceProfile::tall(), 110}}) {
        SCOPED_TRACE(c.profile.name);
        platform::Screen::main().setProfile(c.profile);
        // The mask is built on a 375-wide frame at the profile's height.
        auto mask = std::make_shared<KavriFacetecMaskView>(platform::Rect{0, 0, 375, c.profile.size.height});
        const auto oval = mask->maskRect();
        EXPECT_NEAR(oval.width(), 279.67, 0.01);
        EXPECT_NEAR(oval.height(), 341, 0.01);
        // The oval is centred, (375 - 279.67) / 2 ≈ 47.67, and its size is the same on every
        // profile; only its top moves.
        EXPECT_NEAR(oval.minX(), 47.67, 0.01);
        EXPECT_DOUBLE_EQ(oval.minY(), c.top);
    }
    // At the fixture's tall profile the face is the oval enlarged by the selfie instruction's
    // ratios (279.67 to 316.33, 341 to 414.33), with its top at the oval's 110.
    auto screen = show();
    const auto face = screen->faceImageView->frame();
    EXPECT_NEAR(face.width(), 316.33, 0.01);
    EXPECT_NEAR(face.height(), 414.33, 0.01);
    EXPECT_DOUBLE_EQ(face.minY(), 110);
}

TEST_F(FacetecInstructionTest, RendersDisabledEnabledAndCovered) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        // TearDown first, then the profile, a new window and a new view controller, so SetUp hangs
        // the identification view on a window with this profile's safe area.
        TearDown();
        platform::Screen::main().setProfile(profile);
        window = platform::Window::make();  // with the profile's safe area
        identification = std::make_shared<platform::ViewController>();
        SetUp();
        importEnglishTexts();
        // SetUp has set the tall profile again, so the profile is reapplied and the window resized
        // to it.
        platform::Screen::main().setProfile(profile);
        window->setFrame(platform::Screen::main().bounds());
        identification->view()->setFrame(window->bounds());
        // The front camera's picture under the screen.
        platform::SyntheticFaceScene scene({.seed = 4});
        cv::Mat rgba;
        cv::cvtColor(scene.renderFrame(0, cv::Size(int(profile.size.width), int(profile.size.height))), rgba,
                     cv::COLOR_BGR2RGBA);
        auto camera = std::make_shared<platform::ImageView>(window->bounds());
        camera->setImage(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
        identification->view()->addSubview(camera);

        // Message and start button texts, so the renders show them and not keys.
        KavriTextService::shared().importTexts({
            {"kavri.platform.facetec.instruction.message", "Get ready for your video selfie"},
            {"kavri.platform.facetec.instruction.startButton", "Start"},
        });
        // A new composite for the new identification view controller.
        composite = std::make_shared<KavriFacetecInstructionCompositeOverlayView>(session());
        FaceTecGlobalState::setFaceScanEncryptionKey("");
        auto root = composite->createView(identification->view()->bounds());
        identification->view()->addSubview(root);
        root->layoutIfNeeded();
        composite->onShow(instructions);
        advanceSeconds(1);
        auto screen = composite->instruction();
        writeGalleryPicture(*window, "screen-renders", "facetec-instruction-start-disabled", profile);
        // The card lies below the oval and inside the safe area.
        const auto oval = screen->facetecMaskView.lock()->maskRect();
        const auto card = screen->selfieBottomView->convertRect(screen->selfieBottomView->bounds(), window.get());
        // Here the card must clear the oval entirely, stricter than the quarter allowed in the
        // selfie renders.
        EXPECT_GE(card.minY(), oval.maxY()) << "the card covers the face";
        expectInSafeArea(*window, *screen->selfieBottomView, profile);
        // Enabled by hand for the second picture.
        screen->setEnabledState(true);
        writeGalleryPicture(*window, "screen-renders", "facetec-instruction-start-enabled", profile);
        FaceTecSDK::sdk().setSessionScript(FaceTecSessionScript::closedBeforeScan());
        screen->buttonStart->sendActions(platform::touchUpInside);
        // The presented vendor screen is dismissed without animation, so the last render shows the
        // cover over the identification view.
        identification->dismiss(false);
        runUntilIdle();
        writeGalleryPicture(*window, "screen-renders", "facetec-instruction-covered", profile);
    }
}

}  // namespace
}  // namespace kavri::test
