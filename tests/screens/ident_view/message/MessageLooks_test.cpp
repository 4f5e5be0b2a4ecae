#include <gtest/gtest.h>

#include <functional>

#include "LookProbe.hpp"
#include "ViewsFixture.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/message/KavriConfirmationMessageOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using Role = KavriStyle::Color;

/// A label's look: its colour role, its face and its size on a small screen and on larger ones.
struct TextLook {
    const char* what;
    std::shared_ptr<platform::Label> label;
    Role colour;
    FontFace face;
    double smallSize;
    double otherSize;
};

/// The confirmation card and the feedback sheet on a window of each screen profile, in a theme
/// whose roles all differ, probed for the colours, fonts and margins their own code gives them.
class MessageLooksTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        test::useDistinctLooks();
        test::withoutCloseAnimation();
    }
    void TearDown() override {
        test::undoDistinctLooks();
        ViewsTest::TearDown();
    }

    /// Shows `overlay` as the presenter does, `fill` running between the view's creation and
    /// onShow, and lets the slide come to rest.
    std::shared_ptr<platform::Window> show(KavriOverlayView& overlay, const std::function<void()>& fill = nullptr) {
        auto window = platform::Window::make();
        window->addSubview(overlay.createView(window->bounds()));
        if (fill) fill();
        overlay.onShow(nullptr);
        advanceSeconds(1);
        window->layoutIfNeeded();
        return window;
    }
    static void expectTexts(const test::LookPicture& picture, const std::vector<TextLook>& looks, bool small) {
        for (const auto& look : looks) {
            ASSERT_TRUE(look.label) << look.what;
            test::expectText(picture, *look.label, KavriStyle::color(look.colour),
                             FontFaces::toFont(look.face, small ? look.smallSize : look.otherSize), look.what);
        }
    }
    static platform::Rect frameOf(const platform::View& view, const platform::Window& window) {
        return view.convertRect(view.bounds(), &window);
    }

    const std::vector<DeviceProfile> profiles = {DeviceProfile::small(), DeviceProfile::medium(),
                                                 DeviceProfile::tall()};
};

TEST_F(MessageLooksTest, ConfirmationCardHasTheBorderIconAndTextLooksOfItsQuestion) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto question = std::make_shared<ConfirmMessage>();
        question->title = "Is this your name?";
        question->message = "Please check the name read from your document.";
        question->confirmKey = "Yes";
        question->retryKey = "No";
        auto card = std::make_shared<KavriConfirmationMessageOverlay>([] {});
        auto window = show(*card, [&] { card->message = question; });
        const test::LookPicture picture(*window);
        const bool small = profile.size.height < 569;

        expectTexts(picture,
                    {{"title", card->titleText.lock(), Role::Text, FontFace::Bold, 12, 14},
                     {"message", card->messageText.lock(), Role::Text, FontFace::Regular, 12, 14}},
                    small);

        auto icon = card->iconWarning.lock();
        ASSERT_TRUE(icon);
        EXPECT_TRUE(picture.shows(*icon, KavriStyle::color(Role::Error))) << "the warning icon in the error colour";

        // A one-point border in Gray1 round a card with corners of radius 8.
        auto background = card->backgroundView.lock();
        ASSERT_TRUE(background);
        const auto& layer = *background->layer();
        EXPECT_EQ(layer.borderWidth, 1);
        EXPECT_TRUE(test::sameColour(layer.borderColor, KavriStyle::color(Role::Gray1)));
        EXPECT_EQ(layer.cornerRadius, 8);
        const auto bounds = background->bounds();
        const auto border = picture.at(*background, {bounds.midX(), 0.5});
        EXPECT_TRUE(test::sameColour(border, KavriStyle::color(Role::Gray1))) << test::describe(border);
        test::expectRoundedCorner(picture, *background, 8, KavriStyle::color(Role::Gray1), "card");
    }
}

TEST_F(MessageLooksTest, FeedbackSheetHasItsTextLooksAndTightensItsMarginsOnSmallerScreens) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto message = std::make_shared<Message>();
        message->key = "Card not readable";
        message->_description = "Make sure the whole card is inside the frame.";
        auto sheet = std::make_shared<KavriOCRUserFeedbackOverlay>(message);
        sheet->apply(message, std::make_shared<LocalMessage>("Your photo", nullptr, "How it should look", nullptr));
        auto window = show(*sheet);
        const test::LookPicture picture(*window);
        const bool small = profile.size.height < 569;

        expectTexts(
            picture,
            {{"title", sheet->titleLabel.lock(), Role::Text, FontFace::Regular, 24, 26},
             {"message", sheet->messageLabel.lock(), Role::Text, FontFace::Regular, 16, 18},
             {"captured caption", sheet->capturedImageCaptionLabel.lock(), Role::Text, FontFace::Regular, 16, 18},
             {"ideal caption", sheet->idealCaptionImageLabel.lock(), Role::Text, FontFace::Regular, 16, 18}},
            small);

        // Without a close animation the cross is the close control, tinted gray.
        auto cross = sheet->closeImage.lock();
        ASSERT_TRUE(cross);
        EXPECT_FALSE(cross->isHidden());
        EXPECT_TRUE(picture.showsInk(*cross, KavriStyle::color(Role::Gray))) << "the close cross in gray";

        // Small and medium screens: the title 5 points below what is above it, the images 10
        // below the message, the try-again button 20 above the safe area's bottom.
        if (profile.size.height > 667) continue;
        const auto title = frameOf(*sheet->titleLabel.lock(), *window);
        const auto text = frameOf(*sheet->messageLabel.lock(), *window);
        const auto captured = frameOf(*sheet->capturedImageView.lock(), *window);
        const auto ideal = frameOf(*sheet->idealImageView.lock(), *window);
        const auto tryAgain = frameOf(*sheet->buttonClose.lock(), *window);
        EXPECT_DOUBLE_EQ(title.minY() - frameOf(*cross, *window).maxY(), 5);
        EXPECT_DOUBLE_EQ(captured.minY() - text.maxY(), 10);
        EXPECT_DOUBLE_EQ(ideal.minY() - text.maxY(), 10);
        EXPECT_DOUBLE_EQ(profile.size.height - profile.safeAreaInsets.bottom - tryAgain.maxY(), 20);
    }
}

}  // namespace
}  // namespace kavri
