#include <gtest/gtest.h>

#include <filesystem>

#include "ManualClockFixture.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriConfirmationOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "screens/ident_view/message/KavriConfirmationMessageOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"
#include "store/KavriCachedDataProvider.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

/// Draws every overlay of the overlay framework at the three screen profiles into
/// overlay-renders/ below the test's working folder (the build folder), for a person to look at,
/// and probes the pixels that matter.
class OverlayRendersTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        KavriTextService::shared().reset();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        ManualClockTest::TearDown();
    }

    /// Shows the overlay full screen in a window of the profile and writes its picture.
    std::shared_ptr<platform::Image> render(const platform::DeviceProfile& profile, KavriOverlayView& overlay,
                                            const std::string& name, const std::function<void()>& afterShow = nullptr) {
        platform::Screen::main().setProfile(profile);
        auto window = platform::Window::make();
        auto root = overlay.createView(window->bounds());
        window->addSubview(root);
        if (afterShow) afterShow();
        advanceSeconds(1);  // slides and loads come to rest
        window->layoutIfNeeded();
        return test::writeProfilePicture(*root, folder, name, profile);
    }

    const std::filesystem::path folder = std::filesystem::current_path() / "overlay-renders";
    const std::vector<platform::DeviceProfile> profiles = {
        platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()};
};

TEST_F(OverlayRendersTest, FeedbackCardSitsAboveTheSafeAreaAndLetsTheCameraThrough) {
    for (const auto& profile : profiles) {
        auto message = std::make_shared<Message>();
        message->key = "Too much glare";
        message->_description = "Tilt the card a little away from the light.";
        message->displayDuration = 60000;
        auto card = std::make_shared<KavriMessageOverlayV1>(message);
        auto image = render(profile, *card, "feedback-card", [&] { card->onShow(nullptr); });
        const double bottom = profile.size.height - profile.safeAreaInsets.bottom - 30;
        const int y = int(bottom - 10);
        // Inside the card: the dark, semi-transparent look; outside it nothing is drawn.
        const auto inside = image->pixel(int(profile.size.width / 2), y);
        EXPECT_NEAR(inside.alpha, 0.8, 0.02) << profile.name;
        EXPECT_NEAR(inside.red, 30.0 / 255, 0.02) << profile.name;
        EXPECT_EQ(image->pixel(10, y).alpha, 0) << profile.name;
        EXPECT_EQ(image->pixel(int(profile.size.width) - 10, y).alpha, 0) << profile.name;
        EXPECT_EQ(image->pixel(int(profile.size.width / 2), int(bottom + 5)).alpha, 0) << profile.name;
    }
}

TEST_F(OverlayRendersTest, FeedbackSheetShowsTheServerCaptionsAndTheLastSentImage) {
    // The texts and the image reach the sheet the way a session gives them: the server's
    // messages under their dotted keys, and the image the last step service sent.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.userfeedback.captured.card.image.caption", "Your photo"},
         {"kavri.platform.userfeedback.ideal.card.image.caption", "How it should look"}});
    const cv::Vec4b green(0, 200, 0, 255);
    auto sent = platform::Bitmap::make(cv::Mat(300, 480, CV_8UC4, cv::Scalar(green)));
    KavriCachedDataProvider::shared().setLastSendingImage(std::make_shared<LastSendingImage>(
        std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, true, sent), nullptr, nullptr));
    for (const auto& profile : profiles) {
        auto feedback = std::make_shared<Message>();
        feedback->key = "Card not readable";
        feedback->_description = "Make sure the whole card is inside the frame.";
        auto sheetLayer = std::make_shared<KavriMessageOverlay>([] { return SessionState::FRONT_OCR; });
        auto image = render(profile, *sheetLayer, "feedback-sheet", [&] {
            sheetLayer->message = feedback;
            sheetLayer->onShow(nullptr);
        });
        auto sheet = std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(sheetLayer->messageHandler);
        ASSERT_TRUE(sheet) << profile.name;
        EXPECT_EQ(sheet->capturedImageCaptionLabel.lock()->text(), "Your photo") << profile.name;
        EXPECT_EQ(sheet->idealCaptionImageLabel.lock()->text(), "How it should look") << profile.name;
        // The sent picture fills the middle of the captured image's place.
        auto captured = sheet->capturedImageView.lock();
        const auto frame = captured->convertRect(captured->bounds(), sheetLayer->view.get());
        const auto middle = image->pixel(int(frame.midX()), int(frame.midY()));
        EXPECT_NEAR(middle.green, 200.0 / 255, 0.02) << profile.name;
        EXPECT_NEAR(middle.red, 0, 0.02) << profile.name;
    }
    KavriCachedDataProvider::shared().setLastSendingImage(nullptr);
}

TEST_F(OverlayRendersTest, ConfirmCardAnswersHaveTheButtonLooksOfTheTheme) {
    for (const auto& profile : profiles) {
        auto question = std::make_shared<ConfirmMessage>();
        question->title = "Is {0} your name?";
        question->titleParams = {"ERIKA MUSTERMANN"};
        question->message = "Please check the name read from your document.";
        question->confirmKey = "Yes, continue";
        question->retryKey = "No, retry";
        auto card = std::make_shared<KavriConfirmationMessageOverlay>([] {});
        auto image = render(profile, *card, "confirmation-message", [&] {
            card->message = question;
            card->onShow(nullptr);
        });
        // The accept answer is the outlined secondary button: grey title and outline, and the
        // rounded ends of every button of the theme, so its corner shows the card behind it.
        auto ghost = card->rejectButton.lock();
        ASSERT_TRUE(ghost);
        EXPECT_EQ(ghost->titleColor(platform::stateNormal),
                  KavriStyle::color(KavriStyle::Color::Secondary_Button_Text));
        const auto frame = ghost->convertRect(ghost->bounds(), card->view.get());
        const auto corner = image->pixel(int(frame.minX()), int(frame.minY()));
        EXPECT_NEAR(corner.red, 1, 0.02) << profile.name;
        EXPECT_NEAR(corner.alpha, 1, 0.02) << profile.name;
        const auto edge = image->pixel(int(frame.midX()), int(frame.minY()));
        EXPECT_LT(edge.red, 0.7) << profile.name;  // the outline itself is drawn
    }
}

TEST_F(OverlayRendersTest, EveryOverlayDrawsAtEveryProfile) {
    const auto page = KavriStyle::color(KavriStyle::Color::Background);
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        // The close cross in the top corner of the safe area, and nothing else: the screen below
        // shows through everywhere but there.
        auto abort = std::make_shared<KavriAbortOverlay>();
        auto abortImage = render(profile, *abort, "abort");
        ASSERT_TRUE(abort->lottieCloseButton());
        const auto& cross = *abort->lottieCloseButton();
        test::expectSeenInSafeArea(*abort->view, cross, profile);
        const auto crossPlace = test::frameOn(*abort->view, cross);
        EXPECT_LT(crossPlace.maxX(), profile.size.width / 2);
        EXPECT_LT(crossPlace.maxY(), profile.safeAreaInsets.top + 80);
        EXPECT_GT(test::drawnShare(*abortImage, crossPlace, platform::Color::clear()), 0.05) << "the cross is drawn";
        EXPECT_EQ(abortImage->pixel(int(profile.size.width / 2), int(profile.size.height / 2)).alpha, 0);
        EXPECT_EQ(abortImage->pixel(int(profile.size.width) - 10, int(profile.safeAreaInsets.top) + 20).alpha, 0);

        auto progress = std::make_shared<KavriProgressOverlay>();
        auto progressImage = render(profile, *progress, "progress");
        EXPECT_EQ(progressImage->pixel(5, 5).alpha, 1) << profile.name;  // an opaque screen

        // The check mark in the middle of a page of the theme's background colour.
        auto confirmation = std::make_shared<KavriConfirmationOverlay>();
        auto confirmationImage = render(profile, *confirmation, "confirmation");
        test::expectColourAt(*confirmationImage, {4, 4}, page);
        test::expectColourAt(*confirmationImage, {profile.size.width - 4, profile.size.height - 4}, page);
        ASSERT_TRUE(confirmation->checkMarkAnimation());
        const auto& check = *confirmation->checkMarkAnimation();
        test::expectSeenInSafeArea(*confirmation->view, check, profile);
        const auto checkPlace = test::frameOn(*confirmation->view, check);
        EXPECT_NEAR(checkPlace.midX(), profile.size.width / 2, 1);
        EXPECT_NEAR(checkPlace.midY(), profile.size.height / 2, 1);
        EXPECT_GT(test::drawnShare(*confirmationImage, checkPlace, page), 0.3) << "the check mark is drawn";
    }
}

}  // namespace
}  // namespace kavri
