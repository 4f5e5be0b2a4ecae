/*
 * Checks that the feedback, message and success bottom cards show the right text colours, font
 * faces and sizes, the dark rounded fill and the right frame, on each of three device profiles.
 * The fixture switches to a theme in which every colour role differs, so a label drawn with the
 * wrong role shows up as the wrong colour. For each profile the test builds all three overlays in
 * their own screens and lets one second pass. It then lays out each window and captures one
 * LookPicture per card. The table rows, the icon check and the fill and frame checks all read from
 * those same captures.
 */
#include <gtest/gtest.h>

#include "LookProbe.hpp"
#include "OverlayScreen.hpp"
#include "ViewsFixture.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using Role = KavriStyle::Color;

/// The feedback, message and success cards at the bottom of a window of each screen profile,
/// shown through their overlays, in a theme whose roles all differ.
class BottomCardLooksTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Runs after the base setup and is undone in TearDown before the base tears down, so the
        // themes are switched in reverse order.
        test::useDistinctLooks();
    }
    void TearDown() override {
        test::undoDistinctLooks();
        ViewsTest::TearDown();
    }
};

TEST_F(BottomCardLooksTest, EachCardHasItsTextLooksAndSitsInTheBottomCardsPlace) {
    // Each row names a card and one of its labels, the colour role and face that label must show,
    // and its point size on a small screen and on any other screen.
    struct Row {
        const char* card;
        const char* label;
        Role colour;
        FontFace face;
        double smallSize, otherSize;
    };
    const Row rows[] = {
        {"feedback", "title", Role::White, FontFace::Bold, 16, 18},
        {"feedback", "message", Role::White, FontFace::Regular, 16, 18},
        {"message", "title", Role::Message, FontFace::Bold, 22, 24},
        {"success", "title", Role::Message, FontFace::Bold, 22, 24},
    };
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // A height of 568 counts as small and 569 does not. This flag picks smallSize or otherSize
        // for the fonts and the minimum card height checked at the end.
        const bool small = profile.size.height < 569;
        auto feedbackMessage = std::make_shared<Message>();
        feedbackMessage->key = "Too much glare";
        feedbackMessage->_description = "Tilt the card a little away from the light.";
        feedbackMessage->displayDuration = 60000;
        auto feedback = std::make_shared<KavriMessageOverlayV1>(feedbackMessage);
        auto message = std::make_shared<KavriMessageBottomViewOverlay>("Analysing the security feature");
        auto success = std::make_shared<KavriSuccessMessageBottomViewOverlay>("Front side read");
        const test::OverlayScreen feedbackScreen(feedback), messageScreen(message), successScreen(success);
        advanceSeconds(1);  // the slides come to rest

        // Only the feedback card has a second text label; the message and success entries leave it
        // null.
        struct Shown {
            const test::OverlayScreen& screen;
            KavriRoundedBottomView& card;
            std::shared_ptr<platform::Label> title, text;
        };
        const std::map<std::string, Shown> shown = {
            {"feedback",
             {feedbackScreen, *feedback->bottomView, feedback->bottomView->titleView,
              feedback->bottomView->messageView}},
            {"message", {messageScreen, *message->bottomView, message->bottomView->titleView, nullptr}},
            {"success", {successScreen, *success->bottomView, success->bottomView->titleView, nullptr}},
        };
        std::map<std::string, std::unique_ptr<test::LookPicture>> pictures;
        for (const auto& [name, card] : shown) {
            // Layout runs before the capture so the picture shows final frames.
            card.screen.window->layoutIfNeeded();
            pictures[name] = std::make_unique<test::LookPicture>(*card.screen.window);
        }
        for (const auto& row : rows) {
            const auto& card = shown.at(row.card);
            // Any label name other than "title" takes the text label, which is null for the
            // message and success cards, hence the assertion that follows.
            auto label = std::string(row.label) == "title" ? card.title : card.text;
            ASSERT_TRUE(label) << row.card << " " << row.label;
            // For example, the feedback title on a small profile must be Bold at 16 points; on the
            // medium or tall profile it must be Bold at 18.
            test::expectText(*pictures.at(row.card), *label, KavriStyle::color(row.colour),
                             FontFaces::toFont(row.face, small ? row.smallSize : row.otherSize),
                             std::string(row.card) + " " + row.label);
        }

        // The feedback card's warning icon is white without a warning animation.
        auto icon = feedback->bottomView->iconWarning;
        ASSERT_TRUE(icon);
        EXPECT_TRUE(pictures.at("feedback")->shows(*icon, KavriStyle::color(Role::White)));

        for (const auto& [name, card] : shown) {
            SCOPED_TRACE(name);
            // The dark, semi-transparent card with corners of radius 8.
            const auto dark = platform::Color::rgba(30 / 255.0, 30 / 255.0, 30 / 255.0, 0.8);
            const auto bounds = card.card.bounds();
            // The sample point is the card's horizontal middle, 2 points above its bottom edge. It
            // lies inside the fill, away from the texts and the rounded corners at the sides.
            const auto fill = pictures.at(name)->at(card.card, {bounds.midX(), bounds.height() - 2});
            EXPECT_TRUE(test::sameColour(fill, dark)) << test::describe(fill);
            test::expectRoundedCorner(*pictures.at(name), card.card, 8, dark, name);
            // 20 points in from each side, 30 above the safe area's bottom, and at least 120,
            // 150 or 200 points high on a small, medium or taller screen.
            const auto frame = card.screen.frameOf(card.card);
            EXPECT_DOUBLE_EQ(frame.minX(), 20);
            EXPECT_DOUBLE_EQ(profile.size.width - frame.maxX(), 20);
            EXPECT_DOUBLE_EQ(profile.size.height - profile.safeAreaInsets.bottom - frame.maxY(), 30);
            // The minimum is 120 on a small screen. Otherwise it is 150 up to a height of 667 and
            // 200 above that; a 667-point-high profile, for example, needs at least 150.
            EXPECT_GE(frame.height(), small ? 120 : profile.size.height <= 667 ? 150 : 200);
        }
    }
}

}  // namespace
}  // namespace kavri
