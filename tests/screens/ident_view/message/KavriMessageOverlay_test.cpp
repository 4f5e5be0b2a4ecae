#include "screens/ident_view/message/KavriMessageOverlay.hpp"

#include <gtest/gtest.h>

#include <map>

#include "ManualClockFixture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/media/Bitmap.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"
#include "store/KavriCachedDataProvider.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using SS = SessionState;

class MessageOverlayTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriTextService::shared().reset();
        window = platform::Window::make();
        KavriNotificationCenter::shared().addObserver(
            this, [this](const platform::Notification&) { ++processNextPosts; }, Notifications::processNextMessage,
            nullptr);
        // The image the last step service sent: a green picture.
        auto sent = platform::Bitmap::make(cv::Mat(300, 480, CV_8UC4, cv::Scalar(0, 200, 0, 255)));
        KavriCachedDataProvider::shared().setLastSendingImage(std::make_shared<LastSendingImage>(
            std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, true, sent), nullptr, nullptr));
    }
    void TearDown() override {
        KavriNotificationCenter::shared().removeObserver(this);
        KavriCachedDataProvider::shared().setLastSendingImage(nullptr);
        ManualClockTest::TearDown();
    }

    std::shared_ptr<platform::Window> window;
    int processNextPosts = 0;
};

std::vector<uint8_t> pixels(const std::shared_ptr<platform::Image>& image) {
    return image ? image->pngData() : std::vector<uint8_t>{};
}

// Each message gets the child of the state the session is in when it is shown: in a
// document-capture state the sheet with the ideal card of that side and the last sent image,
// which waits for the user; in every other state the bottom card, which with a display duration
// of 0 lets the queue go on at the main queue's next turn, not while it is shown.
TEST_F(MessageOverlayTest, EveryStateGetsTheChildAndIdealImageOfItsSide) {
    const std::map<SS, std::string> captureStates = {
        {SS::FRONT_SEGMENTATION, "img_card_front_side"},
        {SS::FRONT_CLASSIFICATION, "img_card_front_side"},
        {SS::FRONT_MANUAL_CLASSIFICATION, "img_card_front_side"},
        {SS::FRONT_SUB_CLASSIFICATION, "img_card_front_side"},
        {SS::FRONT_DOCUMENT_IMAGE_CAPTURE, "img_card_front_side"},
        {SS::FRONT_OCR, "img_card_front_side"},
        {SS::BACK_SEGMENTATION, "img_card_back_side"},
        {SS::BACK_CLASSIFICATION, "img_card_back_side"},
        {SS::BACK_SUB_CLASSIFICATION, "img_card_back_side"},
        {SS::BACK_OCR, "img_card_back_side"},
        {SS::BACK_DOCUMENT_IMAGE_CAPTURE, "img_card_back_side"},
    };
    const auto front = pixels(KavriBundleHelper::shared().image("img_card_front_side"));
    const auto back = pixels(KavriBundleHelper::shared().image("img_card_back_side"));
    ASSERT_FALSE(front.empty());
    ASSERT_NE(front, back);

    SS current = SS::NONE;
    auto layer = std::make_shared<KavriMessageOverlay>([&current] { return current; });
    for (const auto state : allSessionStateCases) {
        SCOPED_TRACE(rawValue(state));
        current = state;
        processNextPosts = 0;
        auto message = std::make_shared<Message>();
        message->key = "Hold still";
        message->_description = std::string("In ") + std::string(rawValue(state));
        message->displayDuration = 0;
        auto root = layer->createView(window->bounds());
        window->addSubview(root);
        layer->message = message;
        layer->onShow(nullptr);
        EXPECT_EQ(processNextPosts, 0);  // never while the message is shown
        advance(platform::Duration::zero());

        if (auto ideal = captureStates.find(state); ideal != captureStates.end()) {
            auto sheet = std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(layer->messageHandler);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->messageLabel.lock()->text(), message->_description);
            EXPECT_TRUE(pixels(sheet->idealImageView.lock()->image()) ==
                        (ideal->second == "img_card_front_side" ? front : back))
                << "the ideal image is not " << ideal->second;
            const auto captured = sheet->capturedImageView.lock()->image();
            ASSERT_TRUE(captured);
            EXPECT_EQ(captured->size(), (platform::Size{480, 300}));
            EXPECT_EQ(processNextPosts, 0);  // the sheet waits for the user
        } else {
            auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(layer->messageHandler);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->bottomView->messageView->text(), message->_description);
            EXPECT_EQ(processNextPosts, 1);
        }
        layer->cleanup();
        root->removeFromSuperview();
    }
}

}  // namespace
}  // namespace kavri
