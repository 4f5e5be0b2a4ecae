/*
 * Checks the drawn look of the abort-reason popup on each device profile. The theme is switched to
 * distinct looks, so a colour found in a picture points to the single role that set it. The close
 * animation is turned off, and the popup's texts are imported so labels have real content. One
 * test walks the reason page with a row chosen, opens the Other row's free text, then submits and
 * checks the thank-you page. Along the way it compares colours and fonts, both as set on the views
 * and as drawn in a picture of the window.
 */
#include <gtest/gtest.h>

#include "LookProbe.hpp"
#include "PopupFixture.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using platform::UiTestDriver;
using Role = KavriStyle::Color;
using Popup = AbortReasonPopupViewController;

// Index of the Other reason, the last of the popup's eight rows.
constexpr int kOtherReason = 7;

/// The abort-reason popup on a host screen of each profile, in a theme whose roles all differ.
class AbortReasonLooksTest : public test::PopupTest {
protected:
    // Distinct looks are undone in TearDown so that later tests see the normal theme.
    void SetUp() override {
        PopupTest::SetUp();
        test::useDistinctLooks();
        test::withoutCloseAnimation();
        KavriTextService::shared().importTexts({
            {"kavri.platform.abort.ident.header.title", "Why do you want to cancel?"},
            {"kavri.platform.abort.ident.header.subtitle", "Your answer helps us."},
            {"kavri.platform.abort.ident.submit.abort.button.text", "Submit and cancel"},
            {"kavri.platform.abort.ident.message.thank.you", "Thank you."},
            {"kavri.platform.abort.ident.finish.button.text", "Finish"},
            {"kavri.platform.abort.ident.other.reason.hint", "Tell us more"},
        });
    }
    void TearDown() override {
        test::undoDistinctLooks();
        PopupTest::TearDown();
    }

    void choose(const std::shared_ptr<Popup>& popup, int row) {
        ASSERT_TRUE(UiTestDriver::tapRow(popup->tableView.lock(), {0, row}));
        advanceSeconds(0.5);  // the free-text box takes the keyboard, the table scrolls
        // Layout runs after the clock advances, so the next picture shows the scrolled table.
        window->layoutIfNeeded();
    }
    std::shared_ptr<AbortTableViewCell> cell(const std::shared_ptr<Popup>& popup, int row) {
        return std::dynamic_pointer_cast<AbortTableViewCell>(popup->tableView.lock()->cellForRow({0, row}));
    }
    /// The page colour, as set and as drawn at the left edge of the page halfway down.
    void expectPageColour(const test::LookPicture& picture, const platform::View& page) {
        // The page colour is a fixed hex value rather than a theme role, so it stays the same
        // under distinct looks.
        const auto colour = UIColorExtension::fromHex(0xEAEAEA);
        EXPECT_TRUE(test::sameColour(page.backgroundColor(), colour));
        // Samples 2 pt in from the page's left edge at its vertical middle, where no text or
        // control lies.
        const auto drawn = picture.at(page, {2, page.bounds().midY()});
        EXPECT_TRUE(test::sameColour(drawn, colour)) << test::describe(drawn);
    }
};

TEST_F(AbortReasonLooksTest, PagesTitlesButtonsAndCheckBoxesHaveTheirLooks) {
    const auto header = FontFaces::toFont(FontFace::Regular, 20.01);
    const auto regular14 = FontFaces::toFont(FontFace::Regular, 14);
    const auto primaryHeader = KavriStyle::color(Role::Primary_Header);
    const auto gray = KavriStyle::color(Role::Gray);
    const auto primary = KavriStyle::color(Role::Primary);
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        showHost();
        auto popup = std::make_shared<Popup>();
        present(popup);
        // Row 1 is chosen so that a filled box (row 1) and an outlined box (row 0) are both on
        // screen for comparison.
        choose(popup, 1);
        {
            const test::LookPicture picture(*window);
            expectPageColour(picture, *popup->reasonView.lock());
            test::expectText(picture, *popup->titleLabel.lock(), primaryHeader, header, "title");
            test::expectText(picture, *popup->subTitlLabel.lock(), primaryHeader, header, "subtitle");
            // Without a close animation the cross is the close control, tinted gray.
            EXPECT_TRUE(picture.showsInk(*popup->closeImage.lock(), gray)) << "the close cross in gray";
            test::expectAttributedTitle(picture, *popup->submitAndAbortIdentButton.lock(),
                                        KavriStyle::color(Role::Primary_Button_Text), regular14, "submit button");
            // The popup's own free-text box stays collapsed; its hint is styled all the same.
            auto hint = popup->otherViewHolder.lock();
            EXPECT_TRUE(test::sameColour(hint->textColor(), gray));
            EXPECT_EQ(hint->font(), regular14);

            // Check boxes in the Primary colour: the chosen row's box filled, the others outlined.
            auto chosen = cell(popup, 1);
            auto other = cell(popup, 0);
            ASSERT_TRUE(chosen && other);
            const double filled = picture.share(*chosen->imageLeftView.lock(), primary);
            // Each share is the fraction of the image's pixels drawn in Primary; an outline share
            // of 0.1 would require the filled box above 0.2.
            const double outlined = picture.share(*other->imageLeftView.lock(), primary);
            EXPECT_GT(outlined, 0.05) << "an empty box is drawn";
            EXPECT_GT(filled, 2 * outlined) << "the chosen box is filled";
            for (const auto& row : {chosen, other}) {
                EXPECT_EQ(row->titleView.lock()->font(), regular14);
            }
        }

        // "Other" opens its free-text box with the hint in gray.
        choose(popup, kOtherReason);
        {
            const test::LookPicture picture(*window);
            auto row = cell(popup, kOtherReason);
            ASSERT_TRUE(row);
            test::expectText(picture, *row->hintView.lock(), gray, regular14, "the row's hint");
        }

        // Submitting swaps the reason page for the thank-you page once the queue has run and the
        // window is laid out again.
        ASSERT_TRUE(UiTestDriver::tap(popup->submitAndAbortIdentButton.lock()));
        runUntilIdle();
        window->layoutIfNeeded();
        const test::LookPicture picture(*window);
        expectPageColour(picture, *popup->thankYouView.lock());
        test::expectText(picture, *popup->thankYouTitleLabel.lock(), primaryHeader, header, "thank-you title");
        test::expectAttributedTitle(picture, *popup->finishButton.lock(), KavriStyle::color(Role::Primary_Button_Text),
                                    regular14, "finish button");
    }
}

}  // namespace
}  // namespace kavri
