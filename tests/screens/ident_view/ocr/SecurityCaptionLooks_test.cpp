#include <gtest/gtest.h>

#include "LookProbe.hpp"
#include "OverlayScreen.hpp"
#include "ViewsFixture.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

/// The security-feature instruction card on a window of each profile, in a theme whose roles
/// all differ, with the server's caption text.
class SecurityCaptionLooksTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        test::useDistinctLooks();
        KavriTextService::shared().importTexts(
            {{"kavri.platform.securityfeature.v4.instruction.left.circle.hologram.text", "Hologram"}});
    }
    void TearDown() override {
        test::undoDistinctLooks();
        ViewsTest::TearDown();
    }
};

TEST_F(SecurityCaptionLooksTest, CaptionIsWhiteBoldRightAlignedAndDrawnBelowTheHole) {
    const auto white = platform::Color::whiteColor();
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto card = std::make_shared<KavriSecurityInstructionCardOverlay>(
            "", "Title", "Message", "Start", CardDesignInfo{{405, 260}, {670, 444}, {64, 125}});
        const test::OverlayScreen screen(card);
        auto caption = card->captionLabel.lock();
        ASSERT_TRUE(caption);
        screen.window->layoutIfNeeded();
        const test::LookPicture picture(*screen.window);

        // The theme's Bold face at a label's default size, any number of lines, wrapped at words.
        test::expectText(picture, *caption, white,
                         FontFaces::toFont(FontFace::Bold, platform::Label().font().pointSize), "caption");
        EXPECT_EQ(caption->textAlignment(), platform::TextAlignment::right);
        EXPECT_EQ(caption->numberOfLines(), 0);
        EXPECT_EQ(caption->lineBreakMode(), platform::LineBreakMode::byWordWrapping);

        // The drawn text ends at the label's right edge, 25 points right of the screen's centre,
        // and its middle lies 45 points below the hole.
        const auto ink = picture.inkBounds(*caption, white);
        ASSERT_FALSE(ink.isEmpty());
        const double rightEdge = profile.size.width / 2 + 25;
        EXPECT_LE(ink.maxX(), rightEdge);
        EXPECT_GT(ink.maxX(), rightEdge - 3);
        EXPECT_NEAR(ink.midY(), card->maskRect().maxY() + 45, 3);
    }
}

}  // namespace
}  // namespace kavri
