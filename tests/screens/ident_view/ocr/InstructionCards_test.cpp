/*
 * Tests the OCR and security instruction cards against real step services, all sharing one
 * SwitchableChannel and one fake capture service, with a manual clock and a router double that
 * counts no-connection popups. show() starts the instructions service in a step, builds the card's
 * view, calls onShow with the service and drains the main queue. Tapping the button either sends
 * one message through the channel or, when the channel is down, triggers the popup. Service state
 * changes and connection notifications then enable or disable the button until cleanup() detaches
 * the card. Other tests cover late animation loads, mask and animation geometry, which texts win,
 * the security caption, and the analytics events each card records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "AnalyticsCapture.hpp"
#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "ReadingStep.hpp"
#include "RouterDouble.hpp"
#include "TempDirectory.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/RequestSender.hpp"
#include "networking/websockets/core/Sendable.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/ocr/KavriOCRInstructionCardOverlay.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using SS = SessionState;

/// The channel as the step services see it, up or down as the test says.
class SwitchableChannel final : public RequestSender {
public:
    // Only the content of each request is kept. Sends may come from other threads, so the list is
    // guarded by the mutex.
    void send(const std::shared_ptr<const Sendable>& request) override {
        std::lock_guard lock(mutex);
        sent.push_back(request->content());
    }
    // Nothing is queued, so purging does nothing.
    void purgeQueue() override {}
    bool isConnected() const override { return connected; }
    // Returns a copy taken under the lock, so the caller can read it while sends go on.
    std::vector<std::string> sentContents() {
        std::lock_guard lock(mutex);
        return sent;
    }
    // Atomic because tests flip it on the test thread while services may read it elsewhere.
    std::atomic<bool> connected = true;

private:
    std::mutex mutex;
    std::vector<std::string> sent;
};

// Shared by ocrCard() and by the paper test, which expects this card size whenever the paper back
// does not apply.
const CardDesignInfo frontDesign{{222, 140}, {670, 444}, {77, 104}};

class InstructionCardsTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        // The SDK config is a shared singleton, and one test changes this flag, so its value is
        // saved here and put back in TearDown.
        savedSelectByUser = KavriSDK::shared().config().shouldOCRSelectByUser;
        router = std::make_shared<test::RouterDouble>();
        // Installs the router double as the shared router, so noConnectionPopups counts popups.
        // TearDown uninstalls it.
        KavriUIRouterProtocol::sharedInstance() = router;
        window = platform::Window::make();
        auto dataCenter = std::make_shared<KavriDataCenter>();
        // Every service gets the same channel and capture, so anything any step sends appears in
        // channel->sentContents().
        auto segmentation = std::make_shared<KavriSegmentationService>(channel, dataCenter, capture);
        auto classification = std::make_shared<KavriClassificationService>(channel, segmentation, capture);
        auto security =
            std::make_shared<KavriSecurityService>(channel, dataCenter, segmentation, classification, capture, nullptr);
        instructions = std::make_shared<KavriInstructionsService>(channel, security, capture);
        manualClassification = std::make_shared<KavriManualClassificationService>(channel, classification);
        ocr = std::make_shared<KavriOCRService>(channel, segmentation, classification, capture,
                                                std::make_shared<test::IdleTracker>());
    }
    void TearDown() override {
        // Stops the OCR service first, so work started through readDocument does not outlive the
        // test's objects.
        ocr->stop();
        KavriSDK::shared().config().shouldOCRSelectByUser = savedSelectByUser;
        test::RouterDouble::uninstall();
        KavriAnimationAssets::reset();
        ManualClockTest::TearDown();
    }

    // The card gets the OCR and manual classification services, so it can see the document number
    // and the chosen document type.
    std::shared_ptr<KavriOCRInstructionCardOverlay> ocrCard(SS state) {
        return std::make_shared<KavriOCRInstructionCardOverlay>(state, ocr, manualClassification, "cardFRONT", "Title",
                                                                "Message", "Ready", frontDesign);
    }
    void readDocument(int documentNumber) { test::readDocument(*ocr, documentNumber); }
    /// Builds and shows the card as the presenter does, for the instruction step `state`.
    void show(KavriInstructionCardOverlay& card, SS state) {
        // The service is started in the step before the card is shown; after start it reports
        // STARTED. The card's view is laid out before onShow, and the queue is drained so posted
        // work has run before any check.
        instructions->start(state);
        auto root = card.createView(window->bounds());
        window->addSubview(root);
        root->layoutIfNeeded();
        card.onShow(instructions);
        runUntilIdle();
    }
    static void expectButton(KavriInstructionCardOverlay& card, bool enabled) {
        auto button = card.bottomView->actionButton;
        EXPECT_EQ(button->isEnabled(), enabled);
        // An enabled button is fully opaque. A disabled one is drawn at alpha 0.3.
        EXPECT_DOUBLE_EQ(button->alpha(), enabled ? 1.0 : 0.3);
    }
    static void postConnection(bool status) {
        // Posts the same notification a websocket connection change would, with the new status
        // under "status".
        platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr,
                                                           {{"status", status}});
    }

    bool savedSelectByUser = true;
    std::shared_ptr<SwitchableChannel> channel = std::make_shared<SwitchableChannel>();
    std::shared_ptr<test::FakeCaptureService> capture = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<KavriInstructionsService> instructions;
    std::shared_ptr<KavriManualClassificationService> manualClassification;
    std::shared_ptr<KavriOCRService> ocr;
    std::shared_ptr<test::RouterDouble> router;
    std::shared_ptr<platform::Window> window;
};

// The button disables at the tap itself and stays disabled once the service is RUNNING. Exactly
// one message is sent and no popup appears. One second later the intro animation has faded to
// alpha 0.
TEST_F(InstructionCardsTest, TapWhileConnectedSendsTheInstructionOnceAndTheButtonStaysDisabled) {
    auto card = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*card, SS::SHOW_FRONT_OCR_INSTRUCTION);
    expectButton(*card, true);
    EXPECT_EQ(card->bottomView->actionMessage(), "Ready");

    ASSERT_TRUE(platform::UiTestDriver::tap(card->bottomView->actionButton));
    expectButton(*card, false);
    runUntilIdle();
    EXPECT_EQ(channel->sentContents().size(), 1u);
    EXPECT_EQ(instructions->getOwnState(), ServiceState::RUNNING);
    expectButton(*card, false);
    EXPECT_EQ(router->noConnectionPopups, 0);
    advanceSeconds(1.0);
    EXPECT_DOUBLE_EQ(card->introImageView->alpha(), 0.0);
}

// With the channel down, nothing is sent and the service stays STARTED. The router shows one popup
// and the button disables. The button then follows connection notifications: true enables it,
// false disables it again.
TEST_F(InstructionCardsTest, TapWithoutConnectionShowsThePopupAndTheConnectionBringsTheButtonBack) {
    auto card = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*card, SS::SHOW_FRONT_OCR_INSTRUCTION);
    channel->connected = false;
    ASSERT_TRUE(platform::UiTestDriver::tap(card->bottomView->actionButton));
    runUntilIdle();
    EXPECT_TRUE(channel->sentContents().empty());
    EXPECT_EQ(instructions->getOwnState(), ServiceState::STARTED);
    EXPECT_EQ(router->noConnectionPopups, 1);
    expectButton(*card, false);

    postConnection(true);
    runUntilIdle();
    expectButton(*card, true);
    postConnection(false);
    runUntilIdle();
    expectButton(*card, false);
}

// RUNNING disables the button while the card is shown. setEnabledState(true) before cleanup makes
// any later disabling visible, so the final check proves changes after cleanup no longer reach the
// card.
TEST_F(InstructionCardsTest, ServiceRunningDisablesTheButtonOnlyWhileTheCardIsShown) {
    auto card = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*card, SS::SHOW_FRONT_OCR_INSTRUCTION);
    instructions->changeOwnStateTo(ServiceState::RUNNING);
    runUntilIdle();
    expectButton(*card, false);

    // After clean-up the card no longer follows the service.
    card->setEnabledState(true);
    card->cleanup();
    instructions->changeOwnStateTo(ServiceState::STARTED);
    instructions->changeOwnStateTo(ServiceState::RUNNING);
    runUntilIdle();
    expectButton(*card, true);
}

// The RUNNING change is still queued when the card is cleaned up and shown again. Draining the
// queue afterwards must leave the new showing's button enabled.
TEST_F(InstructionCardsTest, ServiceChangeOnItsWayAtCleanUpDoesNotReachTheNextShowing) {
    auto card = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*card, SS::SHOW_FRONT_OCR_INSTRUCTION);
    // RUNNING is posted to the main queue; the card is cleaned up and shown again before it runs.
    instructions->changeOwnStateTo(ServiceState::RUNNING);
    card->cleanup();
    window->subviews().front()->removeFromSuperview();
    auto root = card->createView(window->bounds());
    window->addSubview(root);
    card->onShow(instructions);
    runUntilIdle();
    expectButton(*card, true);
}

// The bundled cardFRONT animation is copied to a temporary file and given to the card as a file
// URL. The cache is cleared first, so the card has to load the file itself rather than hit the
// cache.
TEST_F(InstructionCardsTest, AnimationArrivingAfterCleanUpIsNotShown) {
    test::TempDirectory dir;
    const auto bundled = KavriBundleHelper::shared().bundle.pathForResource("cardFRONT", "json");
    ASSERT_TRUE(bundled);
    const auto bytes = platform::FileManager::read(*bundled);
    ASSERT_TRUE(bytes);
    const auto url = platform::URL::fileURL(dir.write("downloaded.json", std::string(bytes->begin(), bytes->end())))
                         .absoluteString();
    LottieAnimationCache::shared().clearCache();
    auto card = std::make_shared<KavriOCRInstructionCardOverlay>(
        SS::SHOW_FRONT_OCR_INSTRUCTION, ocr, manualClassification, url, "Title", "Message", "Ready", frontDesign);
    instructions->start(SS::SHOW_FRONT_OCR_INSTRUCTION);
    window->addSubview(card->createView(window->bounds()));
    card->onShow(instructions);  // the file is read off the main queue
    card->cleanup();
    // The load caches the animation and hands it over in one main-queue block.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!LottieAnimationCache::shared().contains(url) && std::chrono::steady_clock::now() < deadline) runUntilIdle();
    ASSERT_TRUE(LottieAnimationCache::shared().contains(url));
    EXPECT_FALSE(card->introImageView->animation());
    EXPECT_FALSE(card->introImageView->isAnimationPlaying());
}

TEST_F(InstructionCardsTest, ReleasedCardIsNoLongerReachedByItsService) {
    auto card = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*card, SS::SHOW_FRONT_OCR_INSTRUCTION);
    // After the view is removed and the test's pointer is dropped, the weak pointer expiring shows
    // nothing else, including the service, keeps the card alive. The state change after that must
    // reach nothing.
    std::weak_ptr<KavriInstructionCardOverlay> weakCard = card;
    window->subviews().front()->removeFromSuperview();
    card.reset();
    EXPECT_TRUE(weakCard.expired());
    instructions->changeOwnStateTo(ServiceState::RUNNING);
    runUntilIdle();
}

// Six cases in all: three paper types on the back, which get the paper layout, plus a paper type
// on the front, a non-paper type on the back and no choice at all. Each case calls SetUp and
// TearDown itself, so the recorded choice and the services are fresh.
TEST_F(InstructionCardsTest, OnlyTheBackOfAPaperDocumentGetsTheSquareHoleAndItsAnimation) {
    struct Case {
        SS state;
        std::optional<DocumentType> chosen;
        bool paperBack;
    };
    const Case cases[] = {
        {SS::SHOW_BACK_OCR_INSTRUCTION, DocumentType::DRIVERS_LICENSE_PAPER, true},
        {SS::SHOW_BACK_OCR_INSTRUCTION, DocumentType::RESIDENCE_PERMIT_PAPER, true},
        {SS::SHOW_BACK_OCR_INSTRUCTION, DocumentType::IDCARD_PAPER, true},
        {SS::SHOW_FRONT_OCR_INSTRUCTION, DocumentType::DRIVERS_LICENSE_PAPER, false},
        {SS::SHOW_BACK_OCR_INSTRUCTION, DocumentType::DRIVERS_LICENSE, false},
        {SS::SHOW_BACK_OCR_INSTRUCTION, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.state)) + (c.chosen ? " chosen" : " nothing chosen"));
        SetUp();
        if (c.chosen) manualClassification->proceed("DE", *c.chosen);
        auto card = ocrCard(c.state);
        show(*card, c.state);
        auto hole = card->maskRect();
        ASSERT_GT(hole.width(), 0);
        // The hole is square exactly for paper backs.
        EXPECT_EQ(hole.height() == hole.width(), c.paperBack);
        ASSERT_TRUE(card->designCardInfo);
        // Paper backs switch to a 446 × 332 card design and to backsidePaperAnimationFile. Every
        // other case keeps frontDesign and the "cardFRONT" animation passed in.
        EXPECT_EQ(card->designCardInfo->cardSize, c.paperBack ? (platform::Size{446, 332}) : frontDesign.cardSize);
        EXPECT_EQ(card->fileOrUrlImage, c.paperBack ? card->backsidePaperAnimationFile : "cardFRONT");
        // The animation frame follows the design for the hole of the moment.
        card->view->layoutIfNeeded();
        // After layout, the animation view's frame equals the zoom rectangle computed from the
        // card's current design.
        EXPECT_EQ(card->introImageView->frame(), card->calculateNewZoomRect(*card->designCardInfo));
        TearDown();
    }
}

// Which texts win, highest first: a second document's texts (document number 1), then the
// manual-capture texts when the user selects the picture, then the texts passed to the
// constructor.
TEST_F(InstructionCardsTest, SecondDocumentThenUserCaptureTextsReplaceTheConstructors) {
    struct Case {
        SS state;
        bool selectByUser;
        int documentNumber;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        // A second document's texts win even over user capture.
        {SS::SHOW_FRONT_OCR_INSTRUCTION, true, 1, "kavri_platform_ocr2_v4_instruction_frontside_title",
         "kavri_platform_ocr2_v4_instruction_frontside_message"},
        {SS::SHOW_BACK_OCR_INSTRUCTION, false, 1, "kavri_platform_ocr2_v4_instruction_backside_title",
         "kavri_platform_ocr2_v4_instruction_backside_message"},
        {SS::SHOW_FRONT_OCR_INSTRUCTION, true, 0, "kavri_platform_ocr_manual_instruction_frontside_title",
         "kavri_platform_ocr_manual_instruction_frontside_message"},
        {SS::SHOW_BACK_OCR_INSTRUCTION, true, 0, "kavri_platform_ocr_manual_instruction_backside_title",
         "kavri_platform_ocr_manual_instruction_backside_message"},
        {SS::SHOW_BACK_OCR_INSTRUCTION, false, 0, "Title", "Message"},
    };
    // The server's table holds its texts under the dotted keys.
    const auto serverText = [](std::string key) {
        // rfind with position 0 only matches at the start, so this tests for the prefix.
        if (key.rfind("kavri_", 0) != 0) return key;
        std::string dotted = key;
        std::replace(dotted.begin(), dotted.end(), '_', '.');
        KavriTextService::shared().importTexts({{dotted, "Server text of " + key}});
        return "Server text of " + key;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.state)) + (c.selectByUser ? " user capture" : " automatic capture"));
        KavriSDK::shared().config().shouldOCRSelectByUser = c.selectByUser;
        const std::string title = serverText(c.title);
        const std::string message = serverText(c.message);
        // Uses the test helper to bring the OCR service to this document number before the card is
        // built, since the card reads it when choosing texts.
        readDocument(c.documentNumber);
        auto card = ocrCard(c.state);
        show(*card, c.state);
        EXPECT_EQ(card->bottomView->title(), title);
        EXPECT_EQ(card->bottomView->message(), message);
        EXPECT_EQ(card->bottomView->actionMessage(), "Ready");
        // The card is cleaned up and its view removed, so the next case's card is the only one
        // following the service.
        card->cleanup();
        card->view->removeFromSuperview();
    }
}

// Both animations play at first. After 60 seconds on the manual clock only the security animation
// is still playing, because it loops and the reading one plays once.
TEST_F(InstructionCardsTest, SecurityAnimationLoopsWhileTheReadingAnimationsPlayOnce) {
    auto security = std::make_shared<KavriSecurityInstructionCardOverlay>(
        "security_feature_instruction", "Title", "Message", "Start", CardDesignInfo{{405, 260}, {670, 444}, {64, 125}});
    show(*security, SS::SHOW_FRONT_SECURITY_INSTRUCTION);
    auto reading = ocrCard(SS::SHOW_FRONT_OCR_INSTRUCTION);
    show(*reading, SS::SHOW_FRONT_OCR_INSTRUCTION);
    ASSERT_TRUE(security->introImageView->animation());
    ASSERT_TRUE(reading->introImageView->animation());
    EXPECT_TRUE(security->introImageView->isAnimationPlaying());
    EXPECT_TRUE(reading->introImageView->isAnimationPlaying());
    advanceSeconds(60);
    EXPECT_TRUE(security->introImageView->isAnimationPlaying());
    EXPECT_FALSE(reading->introImageView->isAnimationPlaying());

    // The caption sits right-aligned below the hole, its right edge 25 points right of the centre.
    auto caption = security->captionLabel.lock();
    ASSERT_TRUE(caption);
    security->view->layoutIfNeeded();
    // No text was imported for this caption, so it shows its underscore key.
    EXPECT_EQ(caption->text(), "kavri_platform_securityfeature_v4_instruction_left_circle_hologram_text");
    // The caption's right edge sits 25 points right of the view's centre. Its vertical middle is
    // 45 points below the bottom of the hole.
    EXPECT_DOUBLE_EQ(caption->frame().maxX(), security->view->bounds().width() / 2 + 25);
    EXPECT_DOUBLE_EQ(caption->frame().midY(), security->maskRect().maxY() + 45);
    // A caption longer than the room left of that edge wraps instead of leaving the screen.
    EXPECT_GE(caption->frame().minX(), 20);
}

// Importing the dotted form of the caption key replaces the key with the server's text.
TEST_F(InstructionCardsTest, SecurityCaptionShowsTheServersText) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.securityfeature.v4.instruction.left.circle.hologram.text", "Hologram"}});
    auto security = std::make_shared<KavriSecurityInstructionCardOverlay>(
        "security_feature_instruction", "Title", "Message", "Start", CardDesignInfo{{405, 260}, {670, 444}, {64, 125}});
    show(*security, SS::SHOW_FRONT_SECURITY_INSTRUCTION);
    auto caption = security->captionLabel.lock();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Hologram");
}

// An empty animation name and no design give no animation. The animation view then takes the
// hole's rectangle, and the tap still sends one message.
TEST_F(InstructionCardsTest, EmptyAnimationShowsNothingAndTheCardStillWorks) {
    auto card = std::make_shared<KavriSecurityInstructionCardOverlay>("", "Title", "Message", "Start", std::nullopt);
    show(*card, SS::SHOW_FRONT_SECURITY_INSTRUCTION);
    EXPECT_FALSE(card->introImageView->animation());
    // Without a design the animation view covers the hole.
    EXPECT_EQ(card->introImageView->frame(), card->maskRect());
    ASSERT_TRUE(platform::UiTestDriver::tap(card->bottomView->actionButton));
    runUntilIdle();
    EXPECT_EQ(channel->sentContents().size(), 1u);
}

// A fresh AnalyticsCapture in each case records that card's events in order: shown, then the
// button tap, then the timed screen event. Events are compared only after cleanup.
TEST_F(InstructionCardsTest, EachCardRecordsItsShowTapAndTimedEvents) {
    struct Case {
        SS state;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {SS::SHOW_FRONT_OCR_INSTRUCTION,
         {"Front_Ocr_Instruction screen shown", "Front_ocr_Ready Button", "TS_Front OCR instruction Screen"}},
        {SS::SHOW_BACK_OCR_INSTRUCTION,
         {"Back_Ocr_Instruction screen shown", "Back_ocr_Ready Button", "TS_Back OCR instruction Screen"}},
        // The instructions service records the security step's start itself, before the card shows.
        {SS::SHOW_FRONT_SECURITY_INSTRUCTION,
         {"SF Instruction started*", "SF_Instruction screen shown", "SF_Ready Button", "TS_SF instruction Screen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.state));
        test::AnalyticsCapture analytics;
        std::shared_ptr<KavriInstructionCardOverlay> card;
        // The security case needs a security card and no OCR service. An empty animation and no
        // design keep it simple.
        if (c.state == SS::SHOW_FRONT_SECURITY_INSTRUCTION) {
            card = std::make_shared<KavriSecurityInstructionCardOverlay>("", "Title", "Message", "Start", std::nullopt);
        } else {
            card = ocrCard(c.state);
        }
        show(*card, c.state);
        ASSERT_TRUE(platform::UiTestDriver::tap(card->bottomView->actionButton));
        card->cleanup();
        card->view->removeFromSuperview();
        EXPECT_EQ(analytics.events(), c.events);
    }
}

}  // namespace
}  // namespace kavri
