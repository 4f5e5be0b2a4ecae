/*
 * Tests for KavriOverlayMultiPresenter's overlay queue, driven through the PresenterTest support
 * helpers. Each test enters session states and reports service states, then checks three things:
 * the presenter's active entry and waiting-token count, the overlays attached to the container,
 * and the journal of createView, onShow and cleanup calls. Time passes only through runUntilIdle
 * and advanceSeconds, which makes expiries exact. PresenterQueueTest configures the container
 * before each test. PresenterStartTest leaves the presenter unconfigured, so tokens can queue
 * before any container exists.
 */
#include <gtest/gtest.h>

#include <thread>

#include "PresenterTestSupport.hpp"
#include "StdoutCapture.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

// Fixture whose tests all begin with the progress overlay active and the camera started once.
class PresenterQueueTest : public test::PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        // configure's switches run on later turns of the main queue, as the start test shows, so
        // the queue is drained before the test body runs.
        presenter->configure(container);
        runUntilIdle();
    }
    // Looks up the factory's record of an overlay by the name it was built under, such as "ocr
    // FRONT_OCR" or "selfiePreview".
    std::shared_ptr<test::RecordingOverlay> recorded(const std::string& name) { return factory->recorded(name); }
};

TEST_F(PresenterQueueTest, ConfigureShowsTheProgressOverlayAndStartsTheCamera) {
    EXPECT_EQ(cameraStarts, 1);
    ASSERT_TRUE(presenter->activeEntry());
    EXPECT_EQ(presenter->activeEntry()->overlay->className(), "KavriProgressOverlay");
    EXPECT_TRUE(isOnScreen(presenter->activeEntry()->overlay));
}

// The journal fixes the order: the replaced overlay is cleaned up before the next one is built and
// shown. Afterwards the container holds a single subview.
TEST_F(PresenterQueueTest, EachShowingBuildsAddsThenTellsAndAReplacementCleansUp) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    enter(SS::SHOW_FRONT_OCR_INSTRUCTION);
    runUntilIdle();
    EXPECT_EQ(*journal,
              (std::vector<std::string>{"ocr FRONT_OCR createView", "ocr FRONT_OCR onShow OCR", "ocr FRONT_OCR cleanup",
                                        "instruction SHOW_FRONT_OCR_INSTRUCTION createView",
                                        "instruction SHOW_FRONT_OCR_INSTRUCTION onShow INSTRUCTIONS"}));
    EXPECT_FALSE(isOnScreen(recorded("ocr FRONT_OCR")));
    EXPECT_EQ(container->subviews().size(), 1u);
}

// A success overlay blocks later switches for 3 s. The instruction entered meanwhile waits as one
// token and is shown when the expiry fires.
TEST_F(PresenterQueueTest, ASuccessBlocksTheNextOverlayForItsExpiry) {
    test::LogCapture log;
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::SUCCESS);
    runUntilIdle();
    const auto success = overlayOf(SS::FRONT_OCR, VS::SUCCESS);
    ASSERT_TRUE(isOnScreen(success));
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);
    runUntilIdle();
    EXPECT_TRUE(
        log.contains("Current overlay KavriCompositeOverlay is blocked by KavriCompositeOverlay, not switching now."));
    EXPECT_EQ(presenter->waitingTokenCount(), 1u);

    // 2.999 + 0.001 = 3.0 s, the expiry boundary. The overlay is still up just before it and gone
    // exactly at it.
    advanceSeconds(2.999);
    EXPECT_TRUE(isOnScreen(success));
    advanceSeconds(0.001);
    EXPECT_FALSE(isOnScreen(success));
    EXPECT_TRUE(
        log.contains("Active overlay KavriCompositeOverlay expired. Continue to process overlay queue. Count: 1"));
    EXPECT_EQ(journal->back(), "instruction SHOW_BACK_OCR_INSTRUCTION onShow INSTRUCTIONS");
    // The success composite and its children were cleaned up.
    EXPECT_NE(std::find(journal->begin(), journal->end(), "successCard cleanup"), journal->end());
    EXPECT_EQ(presenter->waitingTokenCount(), 0u);
}

// The selfie preview blocks without an expiry, so 60 s change nothing. Both the success and the
// instruction tokens keep waiting until the preview removes itself.
TEST_F(PresenterQueueTest, ABlockingOverlayWithoutExpiryHoldsTheQueueUntilItRemovesItself) {
    enter(SS::FACE_FRONTAL_IMAGE_VERIFICATION);
    report(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT);
    runUntilIdle();
    const auto preview = overlayOf(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT);
    report(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS);
    enter(SS::SHOW_FRONT_OCR_INSTRUCTION);
    advanceSeconds(60);
    EXPECT_TRUE(isOnScreen(preview));
    EXPECT_EQ(presenter->waitingTokenCount(), 2u);

    // Closing the child overlay is what removes its composite and releases the queue.
    recorded("selfiePreview")->close();  // the child closes its composite
    runUntilIdle();
    EXPECT_FALSE(isOnScreen(preview));
    // First in, first shown: the success screen (blocking, 2 s), then the instruction.
    EXPECT_TRUE(isOnScreen(overlayOf(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS)));
    advanceSeconds(2);
    EXPECT_TRUE(isOnScreen(overlayOf(SS::SHOW_FRONT_OCR_INSTRUCTION, VS::STARTED)));
}

// A removed showing's timer must not remove whatever is shown later. The instruction is still up 6
// s after the success showing, which is past that showing's 3 s expiry.
TEST_F(PresenterQueueTest, AStaleExpiryNeverRemovesTheOverlayShownAfterIt) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::SUCCESS);
    runUntilIdle();
    advanceSeconds(1);
    // The success overlay ends early; the next one is not blocking and has no expiry.
    presenter->removeOverlay(overlayOf(SS::FRONT_OCR, VS::SUCCESS));
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);
    runUntilIdle();
    const auto next = overlayOf(SS::SHOW_BACK_OCR_INSTRUCTION, VS::STARTED);
    ASSERT_TRUE(isOnScreen(next));
    advanceSeconds(5);
    EXPECT_TRUE(isOnScreen(next));

    // The same overlay shown again is a new showing: the first showing's timer leaves it alone.
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::SUCCESS);
    runUntilIdle();
    advanceSeconds(1);
    presenter->removeOverlay(overlayOf(SS::FRONT_OCR, VS::SUCCESS));
    runUntilIdle();
    // Passing through RUNNING makes the service enter SUCCESS anew, giving a second showing of the
    // same overlay one second after the first.
    serviceOf(SS::FRONT_OCR)->changeOwnStateTo(VS::RUNNING);
    serviceOf(SS::FRONT_OCR)->changeOwnStateTo(VS::SUCCESS);
    runUntilIdle();
    advanceSeconds(2.5);  // 3.5 s after the first showing, 2.5 s after the second
    EXPECT_TRUE(isOnScreen(overlayOf(SS::FRONT_OCR, VS::SUCCESS)));
    advanceSeconds(0.5);
    // 1 s + 2.5 s + 0.5 s: the overlay goes at 3 s after the second showing, not at 3 s after the
    // first.
    EXPECT_FALSE(isOnScreen(overlayOf(SS::FRONT_OCR, VS::SUCCESS)));
}

// The report is made and joined on another thread before the session moves on. The success overlay
// still appears, so the session captured at report time decides. The later session would make the
// report one from a non-active service.
TEST_F(PresenterQueueTest, AStateChangeOnAServiceThreadUsesTheSessionOfThatMoment) {
    enter(SS::FRONT_OCR);
    std::thread([&] { report(SS::FRONT_OCR, VS::SUCCESS); }).join();
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);  // the session moves on before the main queue turns
    runUntilIdle();
    EXPECT_TRUE(isOnScreen(overlayOf(SS::FRONT_OCR, VS::SUCCESS)));
    EXPECT_EQ(presenter->waitingTokenCount(), 1u);  // the instruction, behind the blocking success
}

// After the session moves to face verification, an OCR report is logged as ignored and shows
// nothing.
TEST_F(PresenterQueueTest, UpdatesFromANonActiveServiceAreDropped) {
    test::LogCapture log;
    enter(SS::FRONT_OCR);
    runUntilIdle();
    enter(SS::FACE_FRONTAL_IMAGE_VERIFICATION);  // the face service is active now
    report(SS::FRONT_OCR, VS::SUCCESS);
    runUntilIdle();
    EXPECT_TRUE(log.contains("MultiPresenter | Ignore update from non-active service"));
    EXPECT_FALSE(isOnScreen(overlayOf(SS::FRONT_OCR, VS::SUCCESS)));
}

// RUNNING for the Facetec instruction prints "do nothing" and lays a close button over the
// instruction without cleaning the instruction up. The next switch removes both and cleans the
// instruction up exactly once.
TEST_F(PresenterQueueTest, KeptInstructionGoesAtTheNextSwitch) {
    enter(SS::SHOW_FACETEC_INSTRUCTION);
    runUntilIdle();
    const auto instruction = overlayOf(SS::SHOW_FACETEC_INSTRUCTION, VS::STARTED);
    ASSERT_TRUE(isOnScreen(instruction));
    test::StdoutCapture out;
    report(SS::SHOW_FACETEC_INSTRUCTION, VS::RUNNING);
    runUntilIdle();
    // The surrounding newlines require the words to stand as a whole line of the captured output.
    EXPECT_NE(out.take().find("\ndo nothing\n"), std::string::npos);
    // The close button lies over the instruction, which stays underneath.
    const auto closeButton = overlayOf(SS::SHOW_FACETEC_INSTRUCTION, VS::RUNNING);
    EXPECT_TRUE(isOnScreen(instruction));
    ASSERT_TRUE(isOnScreen(closeButton));
    EXPECT_EQ(container->subviews().back(), closeButton->view);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "facetecInstruction cleanup"), 0);

    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    EXPECT_FALSE(isOnScreen(instruction));
    EXPECT_FALSE(isOnScreen(closeButton));
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "facetecInstruction cleanup"), 1);
    EXPECT_EQ(container->subviews().size(), 1u);
}

// With the container gone, the old overlay is detached and there is no active entry. The new token
// waits without its overlay ever being built.
TEST_F(PresenterQueueTest, WithoutAContainerTokensWaitAndTheOldOverlayGoes) {
    // The progress overlay is kept here so its view can still be checked after the container is
    // released.
    auto progress = presenter->activeEntry()->overlay;
    container.reset();
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    EXPECT_FALSE(progress->view->superview());
    EXPECT_FALSE(presenter->activeEntry());
    EXPECT_EQ(presenter->waitingTokenCount(), 1u);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "ocr FRONT_OCR createView"), 0);
}

// The processing screen proceeds once for each showing. The service is stopped in between, so
// entering PROCESSING_DATA again counts as a new showing.
TEST_F(PresenterQueueTest, TheProcessingScreenProceedsOncePerShowing) {
    auto processing = serviceOf(SS::PROCESSING_DATA);
    enter(SS::PROCESSING_DATA);
    runUntilIdle();
    EXPECT_EQ(processing->proceeds, 1);
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    processing->changeOwnStateTo(VS::STOPPED);
    enter(SS::PROCESSING_DATA);
    runUntilIdle();
    EXPECT_EQ(processing->proceeds, 2);
}

// Shutdown prints one line and detaches from the service's observers, so a later report builds
// nothing.
TEST_F(PresenterQueueTest, AfterShutdownNoStateChangeReachesThePresenter) {
    enter(SS::FRONT_OCR);
    runUntilIdle();
    test::StdoutCapture out;
    presenter->shutdown();
    EXPECT_EQ(out.take(), "MultiPresenter: shutdown\n");
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "ocr FRONT_OCR createView"), 0);
    EXPECT_TRUE(serviceOf(SS::FRONT_OCR)->observers().empty());
}

// A switch, a removal, a message notification and the 3 s expiry are all pending when the
// presenter is destroyed. None of them may keep the presenter alive or act after it is gone.
TEST_F(PresenterQueueTest, NothingQueuedOrArmedReachesADestroyedPresenter) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::SUCCESS);
    runUntilIdle();  // the success screen is up, its 3 s expiry armed
    const auto success = overlayOf(SS::FRONT_OCR, VS::SUCCESS);
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);  // a switch on its way to the main queue
    presenter->removeOverlay(success);     // a removal on its way too
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, std::make_shared<Message>());
    std::weak_ptr<KavriOverlayMultiPresenter> gone = presenter;
    presenter->shutdown();
    presenter.reset();
    EXPECT_TRUE(gone.expired()) << "pending work must not keep the presenter alive";

    // 5 s is past the armed 3 s expiry, so the timer fires against the destroyed presenter.
    advanceSeconds(5);
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, std::make_shared<Message>());
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "instruction SHOW_BACK_OCR_INSTRUCTION createView"), 0);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "successCard cleanup"), 0);
    // No message halted the steps.
    EXPECT_EQ(serviceOf(SS::SHOW_BACK_OCR_INSTRUCTION)->getOwnState(), VS::STARTED);
    // Nothing removed the success view, so the container keeps its single subview.
    EXPECT_EQ(container->subviews().size(), 1u);
}

using PresenterStartTest = test::PresenterTest;

// Tokens queued before configure are served first, in order, and the progress overlay comes last.
// The counts 2 and 1 are the tokens still waiting after each switch.
TEST_F(PresenterStartTest, TokensQueuedBeforeTheContainerComeFirstThenTheProgressOverlay) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);
    runUntilIdle();
    EXPECT_EQ(presenter->waitingTokenCount(), 2u);
    EXPECT_TRUE(journal->empty());

    test::LogCapture log;
    presenter->configure(container);
    advanceSeconds(0);  // each next token comes on a zero-delay turn of the main queue
    std::vector<std::string> lines;
    // rfind from position 0 is a prefix test; it keeps only the presenter's own log lines.
    for (const auto& line : log.messages()) {
        if (line.rfind("MultiPresenter | ", 0) == 0) lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "MultiPresenter | Switch to RecordingOverlay",
                         "MultiPresenter | Process recursive overlay queue. Count: 2",
                         "MultiPresenter | Switch to KavriCompositeOverlay",
                         "MultiPresenter | Process recursive overlay queue. Count: 1",
                         "MultiPresenter | Switch to KavriProgressOverlay",
                     }));
    EXPECT_EQ(presenter->activeEntry()->overlay->className(), "KavriProgressOverlay");
    EXPECT_EQ(presenter->waitingTokenCount(), 0u);
}

// The row observer hears a (session, service) pair only when that overlay is actually switched to,
// not when its token is queued.
TEST_F(PresenterStartTest, TheRowObserverHearsARowWhenItsOverlayIsSwitchedTo) {
    std::vector<std::string> heard;
    KavriOverlayMultiPresenter::setRowObserver([&heard](SessionState session, ServiceState service) {
        heard.push_back(std::string(rawValue(session)) + " " + std::string(rawValue(service)));
    });
    // The observer is static and its lambda captures a local by reference. Forget clears it on
    // scope exit so later tests never call into a dead lambda.
    struct Forget {
        ~Forget() { KavriOverlayMultiPresenter::setRowObserver(nullptr); }
    } forget;
    enter(SS::FRONT_OCR);  // (FRONT_OCR, STARTED) has no row
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "queued, not yet shown: there is no container";

    presenter->configure(container);
    advanceSeconds(0);
    // The progress overlay that follows has no row.
    EXPECT_EQ(heard, (std::vector<std::string>{"FRONT_OCR RUNNING"}));
    EXPECT_EQ(presenter->activeEntry()->overlay->className(), "KavriProgressOverlay");

    // The success is heard at once, but the instruction is heard only after the success screen's 3
    // s block ends.
    report(SS::FRONT_OCR, VS::SUCCESS);
    enter(SS::SHOW_BACK_OCR_INSTRUCTION);
    runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"FRONT_OCR RUNNING", "FRONT_OCR SUCCESS"}))
        << "the instruction waits behind the blocking success screen";
    advanceSeconds(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"FRONT_OCR RUNNING", "FRONT_OCR SUCCESS",
                                               "SHOW_BACK_OCR_INSTRUCTION STARTED"}));
}

}  // namespace
}  // namespace kavri
