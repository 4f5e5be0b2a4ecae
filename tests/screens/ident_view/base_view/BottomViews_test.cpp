/*
 * Tests the bottom card views built through KavriBaseView::make. It covers their minimum heights
 * per screen profile, the dark rounded look, the fonts per profile, the bottom-slot layout, the
 * text setters, the action callback, the bubble's icon and text placement, and the button corner
 * radii. Tests whose sizes depend on the screen call useProfile before making a view. Views are
 * measured after layoutIfNeeded or systemLayoutSizeFitting, through their frames and layer
 * properties or through pixels rendered at one pixel per point.
 */
#include <gtest/gtest.h>

#include "ViewsFixture.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/ident_view/base_view/KavriBubbleView.hpp"
#include "screens/ident_view/base_view/KavriMessageButtonBottomView.hpp"
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriProgressbarTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTwoBottomActionsView.hpp"
#include "screens/ident_view/base_view/KavriUserFeedbackView.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

class BottomViewsTest : public test::ViewsTest {};

/// Lays `card` out at `width` with the smallest height its constraints allow.
platform::Size fittingSize(platform::View& card, double width) {
    // A target height of 0 makes the fitting return the smallest height the constraints allow at
    // that width.
    return card.systemLayoutSizeFitting({width, 0});
}

TEST_F(BottomViewsTest, ContentIsAtLeast190PointsHighExceptOnASmallScreen) {
    struct Case {
        DeviceProfile profile;
        bool hasMinimum;
    };
    // The small profile has no 190-point minimum; the medium and tall profiles do.
    for (const auto& c : {Case{DeviceProfile::small(), false}, Case{DeviceProfile::medium(), true},
                          Case{DeviceProfile::tall(), true}}) {
        SCOPED_TRACE(c.profile.name);
        useProfile(c.profile);
        auto card = KavriBaseView::make<KavriTitleMessageBottomView>();
        card->setTitle("Title");
        card->setMessage("A message");
        const double height = fittingSize(*card, 300).height;
        if (c.hasMinimum) {
            // The short texts need far less than 190 points, so the minimum alone sets the height,
            // and it must be exactly 190.
            EXPECT_DOUBLE_EQ(height, 190);
        } else {
            EXPECT_LT(height, 190);
            EXPECT_GT(height, 60);  // the texts and the slot still take their room
        }
    }
}

TEST_F(BottomViewsTest, TheFeedbackCardHasNoMinimumOfItsOwn) {
    // Its height comes from its texts, and on screen from the bottom-view overlay's minimum.
    for (const auto& profile : {DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto card = KavriBaseView::make<KavriUserFeedbackView>();
        Message message;
        message.key = "Too much glare";
        message._description = "Tilt the card";
        card->applyMessage(message);
        const double height = fittingSize(*card, 300).height;
        EXPECT_LT(height, 190);
        EXPECT_GT(height, 100);  // icon, title and message
    }
}

TEST_F(BottomViewsTest, LongTextsMakeTheCardTallerThanItsMinimum) {
    useProfile(DeviceProfile::medium());
    auto card = KavriBaseView::make<KavriTitleMessageBottomView>();
    card->setTitle("Title");
    std::string message;
    // Sixty repetitions of "word " give 300 characters. At a width of 300 this wraps over enough
    // lines to pass the 190-point minimum.
    for (int i = 0; i < 60; ++i) message += "word ";
    card->setMessage(message);
    EXPECT_GT(fittingSize(*card, 300).height, 190);
}

TEST_F(BottomViewsTest, CardsWearTheDarkRoundedLookAndTheBubbleADarkerRounderOne) {
    struct Case {
        std::shared_ptr<KavriRoundedView> view;
        double alpha;
        double radius;
    };
    // The title/message card must render at alpha 0.8 with radius 8, and the bubble at alpha 0.9
    // with radius 10.
    for (const auto& c : {Case{KavriBaseView::make<KavriTitleMessageBottomView>(), 0.8, 8},
                          Case{KavriBaseView::make<KavriBubbleView>(), 0.9, 10}}) {
        SCOPED_TRACE(c.radius);
        c.view->setFrame({0, 0, 200, 100});
        ASSERT_TRUE(c.view->contentView);
        // The content view itself is fully opaque, so the translucency measured below comes from
        // its background colour and not from the view's alpha.
        EXPECT_DOUBLE_EQ(c.view->contentView->alpha(), 1.0);
        // Rendering at scale 1 makes pixel (180, 95) the point (180, 95) of the 200 by 100 frame.
        auto image = platform::Renderer::render(*c.view, 1);
        // An empty spot near the bottom right corner shows the content's own background only.
        const auto inside = image->pixel(180, 95);
        EXPECT_NEAR(inside.red, 30 / 255.0, 0.01);
        EXPECT_NEAR(inside.alpha, c.alpha, 0.01);
        // Pixel (0, 0) lies outside the rounded top-left corner, so clipping leaves it
        // transparent.
        EXPECT_EQ(image->pixel(0, 0).alpha, 0);  // rounded and clipped
        EXPECT_DOUBLE_EQ(c.view->layer()->cornerRadius, c.radius);
        EXPECT_TRUE(c.view->clipsToBounds());
    }
}

TEST_F(BottomViewsTest, FontsFollowTheScreenSize) {
    struct Case {
        DeviceProfile profile;
        double title, message, buttonCardMessage, bubble;
    };
    // The small profile uses 22/16/18/18 points. The medium and tall profiles share 24/18/20/22.
    for (const auto& c : {Case{DeviceProfile::small(), 22, 16, 18, 18}, Case{DeviceProfile::medium(), 24, 18, 20, 22},
                          Case{DeviceProfile::tall(), 24, 18, 20, 22}}) {
        SCOPED_TRACE(c.profile.name);
        useProfile(c.profile);
        auto card = KavriBaseView::make<KavriTitleMessageBottomView>();
        // The fonts are checked straight after make, with no layout pass, so they are set when the
        // view is created under the current profile.
        EXPECT_EQ(card->titleView->font(), FontFaces::toFont(FontFace::Bold, c.title));
        EXPECT_EQ(card->messageView->font(), FontFaces::toFont(FontFace::Regular, c.message));
        auto progressCard = KavriBaseView::make<KavriProgressbarTitleMessageBottomView>();
        EXPECT_EQ(progressCard->titleView->font(), FontFaces::toFont(FontFace::Bold, c.title));
        EXPECT_EQ(progressCard->messageView->font(), FontFaces::toFont(FontFace::Regular, c.message));
        auto buttonCard = KavriBaseView::make<KavriMessageButtonBottomView>();
        EXPECT_EQ(buttonCard->messageView->font(), FontFaces::toFont(FontFace::Regular, c.buttonCardMessage));
        auto bubble = KavriBaseView::make<KavriBubbleView>();
        EXPECT_EQ(bubble->titleView->font(), FontFaces::toFont(FontFace::Regular, c.bubble));
    }
}

TEST_F(BottomViewsTest, SquareViewFitsTheSlotAndAFullWidthViewKeepsIt) {
    auto card = KavriBaseView::make<KavriTitleMessageBottomView>(platform::Rect{0, 0, 335, 250});
    // The slot's height is read before anything is added; a full-width view must leave it
    // unchanged.
    const double nibSlotHeight = card->bottomViewHeightConstraint->constant();
    auto bar = std::make_shared<platform::View>();
    card->addViewAtBottom(bar, 50);
    card->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(card->bottomView->frame().height(), nibSlotHeight);
    // The bar is inset 15 points on each side, so its width is the slot's width minus 30. It is
    // also centred vertically in the slot.
    EXPECT_DOUBLE_EQ(bar->frame().width(), card->bottomView->frame().width() - 30);
    EXPECT_DOUBLE_EQ(bar->frame().minX(), 15);
    EXPECT_DOUBLE_EQ(bar->frame().midY(), card->bottomView->bounds().midY());

    auto other = KavriBaseView::make<KavriTitleMessageBottomView>(platform::Rect{0, 0, 335, 250});
    auto square = std::make_shared<platform::View>();
    // A square view makes the slot 85 high and sits centred in it at 70 by 70: x = (335 - 70) / 2
    // = 132.5 and y = (85 - 70) / 2 = 7.5.
    other->addSquareViewAtBottom(square, KavriRoundedBottomView::SUBVIEW_BOTTOM_SQUARE_SIZE);
    other->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(other->bottomView->frame().height(), 85);
    EXPECT_EQ(square->frame(), (platform::Rect{(335 - 70) / 2.0, 7.5, 70, 70}));
}

TEST_F(BottomViewsTest, TextPropertiesWriteTheirLabelsAndButtons) {
    auto card = KavriBaseView::make<KavriTitleMessageBottomView>();
    card->setTitle("T");
    card->setMessage("M");
    EXPECT_EQ(card->titleView->text(), "T");
    EXPECT_EQ(card->messageView->text(), "M");
    // Passing no title clears the label to an empty string.
    card->setTitle(std::nullopt);
    EXPECT_EQ(card->titleView->text(), "");

    auto buttonCard = KavriBaseView::make<KavriMessageButtonBottomView>();
    buttonCard->setContinueButtonTitle("Go");
    // The title must be set for all four control states. Passing nullopt afterwards clears every
    // state back to nullopt.
    const uint8_t states[] = {platform::stateNormal, platform::stateDisabled, platform::stateFocused,
                              platform::stateHighlighted};
    for (auto state : states) EXPECT_EQ(buttonCard->continueButton->title(state), "Go");
    buttonCard->setContinueButtonTitle(std::nullopt);
    for (auto state : states) EXPECT_EQ(buttonCard->continueButton->title(state), std::nullopt);

    auto actions = KavriBaseView::make<KavriTwoBottomActionsView>(platform::Rect{0, 0, 300, 50});
    actions->setFirstButtonTitle("Retake");
    actions->setSecondButtonTitle("Use");
    actions->layoutIfNeeded();
    EXPECT_EQ(actions->firstButton->currentTitle(), "Retake");
    EXPECT_EQ(actions->secondButton->currentTitle(), "Use");
    // In a 300-point row the first button ends at 145 and the second starts at 155, leaving a
    // 10-point gap between them.
    EXPECT_DOUBLE_EQ(actions->firstButton->frame().width(), 145);
    EXPECT_DOUBLE_EQ(actions->secondButton->frame().minX(), 155);
}

TEST_F(BottomViewsTest, PrimaryActionReachesItsHolderOnlyWhenOneListens) {
    auto card = KavriBaseView::make<KavriPrimaryActionTitleMessageBottomView>(platform::Rect{0, 0, 335, 250});
    ASSERT_TRUE(card->actionButton);
    // The action button lives in the card's bottom slot.
    EXPECT_EQ(card->actionButton->superview(), card->bottomView);
    card->setActionMessage("Start");
    EXPECT_EQ(card->actionButton->title(platform::stateNormal), "Start");
    card->actionButton->sendActions(platform::touchUpInside);  // nobody listens: nothing happens

    platform::Control* tapped = nullptr;
    // The callback receives the control that sent the action. Its address is stored so it can be
    // compared with the button.
    card->onTappedAction = [&](platform::Control& sender) { tapped = &sender; };
    card->actionButton->sendActions(platform::touchUpInside);
    EXPECT_EQ(tapped, card->actionButton.get());
    card->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(card->actionButton->frame().height(), 50);
}

TEST_F(BottomViewsTest, BubbleShowsItsMessageAndIcon) {
    auto bubble = KavriBaseView::make<KavriBubbleView>();
    bubble->setMessage("Hold still");
    EXPECT_EQ(bubble->titleView->text(), "Hold still");
    bubble->setMessage(std::nullopt);
    EXPECT_EQ(bubble->titleView->text(), "");
    bubble->setIconHidden(true);
    EXPECT_TRUE(bubble->iconView->isHidden());
    bubble->setIconHidden(false);
    EXPECT_FALSE(bubble->iconView->isHidden());
}

// Inherits KavriRoundedView's constructors and adds nothing, so it brings no layout of its own.
class KavriUnlaidView : public KavriRoundedView {
public:
    using KavriRoundedView::KavriRoundedView;
};

TEST_F(BottomViewsTest, AViewWithoutItsLayoutIsAProgrammingError) {
    EXPECT_THROW(KavriBaseView::make<KavriUnlaidView>(), std::logic_error);
}

TEST_F(BottomViewsTest, BubbleTextIsCentredWhenItsIconIsHidden) {
    auto bubble = KavriBaseView::make<KavriBubbleView>();
    bubble->setFrame({0, 0, 300, 80});
    bubble->setMessage("Tilt the card");
    // Hiding, showing and hiding again checks that the text re-centres after the icon has been
    // shown, not just in the first state.
    for (bool hidden : {true, false, true}) {
        SCOPED_TRACE(hidden ? "icon hidden" : "icon shown");
        bubble->setIconHidden(hidden);
        bubble->layoutIfNeeded();
        const auto text = bubble->titleView->convertRect(bubble->titleView->bounds(), bubble.get());
        if (hidden) {
            // Centred means equal margins: the left edge's distance from 0 equals the right edge's
            // distance from the bubble's width of 300.
            EXPECT_DOUBLE_EQ(text.minX(), 300 - text.maxX());
        } else {
            // With the icon shown, the text must start at or after the icon's right edge, both in
            // bubble coordinates.
            EXPECT_GE(text.minX(), bubble->iconView->convertRect(bubble->iconView->bounds(), bubble.get()).maxX());
        }
    }
}

TEST_F(BottomViewsTest, CardButtonsHaveTheRoundedEndsOfTheirHeight) {
    auto buttonCard = KavriBaseView::make<KavriMessageButtonBottomView>();
    auto twoActions = KavriBaseView::make<KavriTwoBottomActionsView>();
    for (platform::View* button : {static_cast<platform::View*>(buttonCard->continueButton.get()),
                                   static_cast<platform::View*>(twoActions->firstButton.get()),
                                   static_cast<platform::View*>(twoActions->secondButton.get())}) {
        ASSERT_TRUE(button);
        // Both sides come from the same style function and the same slot height, so the match is
        // exact. The check below rules out a radius of zero.
        EXPECT_EQ(button->layer()->cornerRadius,
                  KavriStyle::buttonCornerRadius(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT));
        EXPECT_GT(button->layer()->cornerRadius, 0);
    }
}

}  // namespace
}  // namespace kavri
