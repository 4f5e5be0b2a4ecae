/*
 * Tests how the presenter shows messages posted as showNewMessageView, and the notifications it
 * sends back. In a capture state, a feedback message stops every service and shows a sheet that
 * stays until closed. In other states it shows a bottom card and, after the display duration,
 * posts processNextMessage. Confirmation questions use their own layer. SetUp records each hide,
 * next and reject notification with the seconds since setup on the manual clock, so the tests can
 * check timing exactly.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "PresenterTestSupport.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/ui/Window.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/helper/KavriBundleHelper.hpp"
#include "presentation/ident_view/message/KavriMessageOverlayV1.hpp"
#include "presentation/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

class PresenterMessagesTest : public test::PresenterTest {
protected:
    // The container fills the window, and the presenter is configured before any message is
    // posted.
    void SetUp() override {
        PresenterTest::SetUp();
        KavriTextService::shared().reset();
        window = platform::Window::make();
        container->setFrame(window->bounds());
        window->addSubview(container);
        presenter->configure(container);
        runUntilIdle();
        // origin is taken after setup work has run, so setup time is not counted in the recorded
        // times.
        origin = platform::currentClock().now();
        // Each observer captures its own notification name, so posted stores which notification
        // came and when.
        for (const auto& name : {Notifications::hideMessageView, Notifications::processNextMessage,
                                 Notifications::rejectAllNextMessages}) {
            KavriNotificationCenter::shared().addObserver(
                this, [this, name](const platform::Notification&) { posted.emplace_back(name, elapsed()); }, name,
                nullptr);
        }
    }
    void TearDown() override {
        KavriNotificationCenter::shared().removeObserver(this);
        PresenterTest::TearDown();
    }
    // Seconds since origin; for example, 2.5 after advancing 2.5 seconds.
    double elapsed() const { return std::chrono::duration<double>(platform::currentClock().now() - origin).count(); }
    static std::shared_ptr<Message> feedback(int64_t displayDuration) {
        auto message = std::make_shared<Message>();
        // The key carries leading spaces and a newline; the sheet shows "Hold still", with the
        // whitespace trimmed.
        message->key = "  Hold still\n";
        message->_description = "Glare on the card";
        message->displayDuration = displayDuration;
        return message;
    }
    // Drains the queue after posting so the layer exists before the test inspects it.
    void post(const std::shared_ptr<platform::Object>& message) {
        KavriNotificationCenter::shared().post(Notifications::showNewMessageView, message);
        runUntilIdle();
    }
    bool layerOnTop(const KavriOverlayView& layer) const {
        // The last subview is drawn on top.
        return layer.view && !container->subviews().empty() && container->subviews().back() == layer.view;
    }

    std::shared_ptr<platform::Window> window;
    platform::TimePoint origin;
    std::vector<std::pair<std::string, double>> posted;
};

TEST_F(PresenterMessagesTest, FeedbackInACaptureStateShowsTheSheetUntilTheUserClosesIt) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    post(feedback(2500));

    // Feedback in a capture state stops every service before the sheet appears.
    for (const auto& service : services) EXPECT_EQ(service->getOwnState(), VS::STOPPED) << service->name();
    auto sheet = std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(layerOnTop(*presenter->feedbackLayer()));
    EXPECT_EQ(sheet->titleLabel.lock()->text(), "Hold still");
    EXPECT_EQ(sheet->idealImageView.lock()->image()->size(),
              KavriBundleHelper::shared().image("img_card_front_side")->size());
    // The caption has no default text, so it shows its underscored key.
    EXPECT_EQ(sheet->capturedImageCaptionLabel.lock()->text(),
              "kavri_platform_userfeedback_captured_card_image_caption");

    // Closing posts hideMessageView at once (time 0), and processNextMessage follows 3 seconds
    // later even though the display duration is 2500.
    sheet->buttonClose.lock()->handleTap();
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::hideMessageView, 0}}));
    runUntilIdle();
    EXPECT_FALSE(presenter->feedbackLayer()->view->superview());
    // 2.999 then 0.001 seconds pins the delay to exactly 3.0.
    advanceSeconds(2.999);
    EXPECT_EQ(posted.size(), 1u);
    advanceSeconds(0.001);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].first, Notifications::processNextMessage);
    EXPECT_DOUBLE_EQ(posted[1].second, 3.0);
}

TEST_F(PresenterMessagesTest, OutsideCaptureStatesABottomCardGoesOnAfterTheDisplayDuration) {
    enter(SS::OCR_CONFIRMATION);
    runUntilIdle();
    post(feedback(2500));
    auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(card);
    window->layoutIfNeeded();
    // The card's frame in window coordinates sits 20 points from each side and 30 above the bottom
    // safe area.
    const auto frame = card->bottomView->convertRect(card->bottomView->bounds(), window.get());
    const auto bounds = window->bounds();
    EXPECT_DOUBLE_EQ(frame.minX(), 20);
    EXPECT_DOUBLE_EQ(bounds.maxX() - frame.maxX(), 20);
    EXPECT_DOUBLE_EQ(bounds.maxY() - window->safeAreaInsets().bottom - frame.maxY(), 30);
    EXPECT_EQ(card->bottomView->titleView->text(), "Hold still");
    EXPECT_EQ(card->bottomView->messageView->text(), "Glare on the card");

    // The display duration is in milliseconds: 2500 gives processNextMessage at 2.5 seconds and
    // not at 2.499.
    advanceSeconds(2.499);
    EXPECT_TRUE(posted.empty());
    advanceSeconds(0.001);
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::processNextMessage, 2.5}}));
    // The card stays until the message layer is hidden.
    EXPECT_TRUE(presenter->feedbackLayer()->view->superview());
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_FALSE(presenter->feedbackLayer()->view->superview());
}

TEST_F(PresenterMessagesTest, ACardWithOneTextShowsItAsTheMessage) {
    auto message = feedback(0);
    // With an empty key, the title stays empty and the description fills the message line.
    message->key = "";
    post(message);
    auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bottomView->titleView->text(), "");
    EXPECT_EQ(card->bottomView->messageView->text(), "Glare on the card");
}

TEST_F(PresenterMessagesTest, RejectingAConfirmationDropsTheQueueAndRejectsOnce) {
    auto question = std::make_shared<ConfirmMessage>();
    // Both copies of {0} take the single parameter.
    question->title = "Is {0} your name? {0}?";
    question->titleParams = {"Erika"};
    question->confirmKey = "yes";
    question->retryKey = "no";
    post(question);
    auto layer = presenter->confirmationLayer();
    EXPECT_TRUE(layerOnTop(*layer));
    EXPECT_EQ(layer->titleText.lock()->text(), "Is Erika your name? Erika?");
    EXPECT_EQ(layer->confirmButton.lock()->title(platform::stateNormal), "no");
    EXPECT_EQ(layer->rejectButton.lock()->title(platform::stateNormal), "yes");

    // Tapping the button held in confirmButton posts rejectAllNextMessages once, counts one reject
    // and removes the layer's view.
    layer->confirmButton.lock()->handleTap();
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::rejectAllNextMessages, 0}}));
    EXPECT_EQ(rejects, 1);
    EXPECT_FALSE(layer->view->superview());

    // The layer object is reused with a new view; tapping rejectButton now posts
    // processNextMessage and adds no reject.
    post(question);  // the same layer again, with a new view
    layer->rejectButton.lock()->handleTap();
    EXPECT_EQ(posted.back().first, Notifications::processNextMessage);
    EXPECT_EQ(rejects, 1);
}

TEST_F(PresenterMessagesTest, BothMessageLayersStayAboveLaterOverlays) {
    // Both message layers are shown before the capture overlay arrives, and they must still end up
    // above it: feedback on top, the question just below.
    post(std::make_shared<ConfirmMessage>());
    post(feedback(60000));
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    const auto& subviews = container->subviews();
    ASSERT_GE(subviews.size(), 3u);
    EXPECT_EQ(subviews[subviews.size() - 1], presenter->feedbackLayer()->view);
    EXPECT_EQ(subviews[subviews.size() - 2], presenter->confirmationLayer()->view);

    // Hiding the feedback leaves the question alone.
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_TRUE(layerOnTop(*presenter->confirmationLayer()));
}

TEST_F(PresenterMessagesTest, AMessageWithoutObjectChangesNothing) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    // A post without an object is ignored: the service keeps running and no feedback view is
    // created.
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
    EXPECT_EQ(serviceOf(SS::FRONT_OCR)->getOwnState(), VS::RUNNING);
    EXPECT_FALSE(presenter->feedbackLayer()->view);
}

}  // namespace
}  // namespace kavri
