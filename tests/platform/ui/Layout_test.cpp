/*
 * Runs each layout case under the small and tall device profiles. SetUp gives the main screen the
 * case's profile, then builds a window and a root view that follows the window's size through its
 * autoresizing mask. Each test adds views, activates constraints and calls layoutIfNeeded, then
 * compares frames with values worked out from the profile's width, height and safe-area insets.
 * TearDown puts the screen back on the tall profile for whatever runs next.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutEngine.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {

/// Names the profile in test output.
void PrintTo(const DeviceProfile& profile, std::ostream* os) {
    *os << profile.name;
}

namespace {

// Makes a default-sized view, places it under `parent` and returns the handle so the test can
// constrain it once it is in the hierarchy.
std::shared_ptr<View> constrainedChild(View& parent) {
    auto v = std::make_shared<View>();
    // Cleared so the view is placed only by the constraints the test activates.
    v->translatesAutoresizingMaskIntoConstraints = false;
    parent.addSubview(v);
    return v;
}

class LayoutTest : public ::testing::TestWithParam<DeviceProfile> {
protected:
    void SetUp() override {
        // The profile is set before Window::make, so the window's bounds take this profile's size;
        // the expectations use that same size through W() and H().
        Screen::main().setProfile(GetParam());
        window = Window::make();
        root = std::make_shared<View>(window->bounds());
        // Flexible width and height keep root matching the window if the window's bounds change.
        root->autoresizingMask = flexibleWidth | flexibleHeight;
        window->addSubview(root);
    }
    void TearDown() override { Screen::main().setProfile(DeviceProfile::tall()); }

    // W, H and safe read the test parameter directly, so expected frames come from the same
    // profile the screen was given.
    double W() const { return GetParam().size.width; }
    double H() const { return GetParam().size.height; }
    EdgeInsets safe() const { return GetParam().safeAreaInsets; }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
};

TEST_P(LayoutTest, PinsCentringAndProportionalSizes) {
    auto pinned = constrainedChild(*root);
    auto centred = constrainedChild(*root);
    auto half = constrainedChild(*root);
    LayoutConstraint::activate({
        pinned->leadingAnchor().constraint(root->leadingAnchor(), 16),
        pinned->trailingAnchor().constraint(root->trailingAnchor(), -16),
        pinned->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 10),
        pinned->heightAnchor().constraint(50),
        centred->widthAnchor().constraint(100),
        centred->heightAnchor().constraint(40),
        centred->centerXAnchor().constraint(root->centerXAnchor()),
        centred->centerYAnchor().constraint(root->centerYAnchor(), 30),
        half->widthAnchor().constraint(root->widthAnchor(), 0.5, 0),
        half->heightAnchor().constraint(half->widthAnchor(), 0.5, 0),
        half->leftAnchor().constraint(root->leftAnchor()),
        half->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor()),
    });
    window->layoutIfNeeded();

    // The ±16 pins give x 16 and width W - 32; the top sits 10 below the safe area's top.
    EXPECT_EQ(pinned->frame(), Rect(16, safe().top + 10, W() - 32, 50));
    // The centre lands at W/2 and H/2 + 30, so the corner is half the size back from it: on a 400
    // × 800 screen that is (150, 410).
    EXPECT_EQ(centred->frame(), Rect(W() / 2 - 50, H() / 2 + 30 - 20, 100, 40));
    // Width is half of W and height half of that, W/4; the bottom sits on the safe area's bottom,
    // so y = H - safe.bottom - W/4.
    EXPECT_EQ(half->frame(), Rect(0, H() - safe().bottom - W() / 4, W() / 2, W() / 4));
    // Zero means the solver met every constraint activated above.
    EXPECT_EQ(LayoutEngine::lastUnsatisfiedCount(), 0u);
}

// The trailing pin at priority 999 gives way to the required width of at most 340. On screens
// wider than 340 the card is 340 wide; on narrower ones the pin holds and the card spans W.
TEST_P(LayoutTest, RequiredMaximumBeatsLowerPriorityPin) {
    auto card = constrainedChild(*root);
    auto trailing = card->trailingAnchor().constraint(root->trailingAnchor());
    trailing->setPriority(999);
    LayoutConstraint::activate({card->leadingAnchor().constraint(root->leadingAnchor()), trailing,
                                card->widthAnchor().constraintLessThanOrEqual(340),
                                card->topAnchor().constraint(root->topAnchor()), card->heightAnchor().constraint(10)});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(card->frame().width(), std::min(W(), 340.0));
}

TEST_P(LayoutTest, MinimumHeightAndContentThatSizesItsContainer) {
    // A bubble at least 70 high whose wrapping label (10 points of padding) may make it taller.
    auto bubble = constrainedChild(*root);
    auto label = std::make_shared<Label>();
    label->translatesAutoresizingMaskIntoConstraints = false;
    // Zero lines lets the label wrap onto as many lines as its text needs, so its height follows
    // the text.
    label->setNumberOfLines(0);
    bubble->addSubview(label);
    LayoutConstraint::activate({
        bubble->leadingAnchor().constraint(root->leadingAnchor(), 20),
        bubble->centerXAnchor().constraint(root->centerXAnchor()),
        bubble->centerYAnchor().constraint(root->topAnchor(), 300),
        bubble->heightAnchor().constraintGreaterThanOrEqual(70),
        label->leadingAnchor().constraint(bubble->leadingAnchor(), 10),
        label->trailingAnchor().constraint(bubble->trailingAnchor(), -10),
        label->topAnchor().constraint(bubble->topAnchor(), 10),
        label->bottomAnchor().constraint(bubble->bottomAnchor(), -10),
    });
    label->setText("Short");
    window->layoutIfNeeded();
    // One line's height, kept to show below that the long text wraps.
    double lineHeight = label->intrinsicContentSize().height;
    // One line plus 20 of padding is under 70 here, so the bubble's minimum decides its height.
    EXPECT_DOUBLE_EQ(bubble->frame().height(), 70);
    // 20 from the leading edge plus centring leaves 20 at the trailing side as well.
    EXPECT_DOUBLE_EQ(bubble->frame().width(), W() - 40);
    EXPECT_DOUBLE_EQ(bubble->frame().midY(), 300);

    label->setText(
        "Hold the document inside the frame and keep it still until the reading has finished, "
        "then turn it over to show its back side to the camera.");
    window->layoutIfNeeded();
    // The label's width is the bubble's W - 40 less 10 of padding on each side, W - 60.
    Size wrapped = label->sizeThatFits({W() - 60, 0});
    // The text must wrap to more than two lines, so the bubble really has to grow past its
    // minimum.
    EXPECT_GT(wrapped.height, 2 * lineHeight);
    EXPECT_DOUBLE_EQ(label->frame().width(), W() - 60);
    EXPECT_DOUBLE_EQ(label->frame().height(), wrapped.height);
    // The label's wrapped height plus 10 above and 10 below now sets the bubble's height.
    EXPECT_DOUBLE_EQ(bubble->frame().height(), wrapped.height + 20);
}

TEST_P(LayoutTest, StackedMinimumHeightsLeaveTheTextItsHeight) {
    // A bottom card at least `cardMinimum` high filling with a content view (autoresizing) that
    // has a smaller minimum of its own: a message at the top, a fixed block below it and a footer
    // pinned to the bottom. The text is one line, so the content's natural height falls between
    // the two minimums: the card's minimum decides, and the message keeps its whole line.
    auto card = constrainedChild(*root);
    auto content = std::make_shared<View>();
    content->autoresizingMask = flexibleWidth | flexibleHeight;
    card->addSubview(content);
    auto message = std::make_shared<Label>();
    message->translatesAutoresizingMaskIntoConstraints = false;
    message->setNumberOfLines(0);
    message->setText("Turn your head");
    content->addSubview(message);
    auto block = constrainedChild(*content);
    auto footer = constrainedChild(*content);
    // Height of the one-line message, measured before any layout.
    const double line = message->sizeThatFits({W(), 0}).height;
    // The sum runs top to bottom: message gap 20, the line, gap 8, block 56, gap 10, footer 65,
    // bottom margin 10.
    const double natural = 20 + line + 8 + 56 + 10 + 65 + 10;
    // The content's minimum of natural - 1 sits below its natural height, and the card's minimum
    // of natural + 9 above it, so the card's minimum must decide.
    LayoutConstraint::activate({
        message->topAnchor().constraintGreaterThanOrEqual(content->topAnchor(), 20),
        message->leadingAnchor().constraint(content->leadingAnchor(), 20),
        message->trailingAnchor().constraint(content->trailingAnchor(), -20),
        block->topAnchor().constraint(message->bottomAnchor(), 8),
        block->heightAnchor().constraint(56),
        block->widthAnchor().constraint(56),
        block->centerXAnchor().constraint(content->centerXAnchor()),
        footer->topAnchor().constraintGreaterThanOrEqual(block->bottomAnchor(), 10),
        footer->bottomAnchor().constraint(content->bottomAnchor(), -10),
        footer->heightAnchor().constraint(65),
        footer->leadingAnchor().constraint(content->leadingAnchor()),
        footer->trailingAnchor().constraint(content->trailingAnchor()),
        content->heightAnchor().constraintGreaterThanOrEqual(natural - 1),
    });
    LayoutConstraint::activate({card->leadingAnchor().constraint(root->leadingAnchor(), 20),
                                card->trailingAnchor().constraint(root->trailingAnchor(), -20),
                                card->bottomAnchor().constraint(root->bottomAnchor(), -64),
                                card->heightAnchor().constraintGreaterThanOrEqual(natural + 9)});
    window->layoutIfNeeded();

    // The card ends up 10 taller than its content needs; that slack goes into the two
    // greater-or-equal gaps.
    EXPECT_DOUBLE_EQ(card->frame().height(), natural + 9);
    // Content has no constraints of its own placing it, only its mask, so it fills the card
    // exactly.
    EXPECT_EQ(content->frame(), card->bounds());
    // The message keeps its full line rather than being squeezed by the competing minimums.
    EXPECT_DOUBLE_EQ(message->frame().height(), line);
    EXPECT_GE(message->frame().minY(), 20);
    EXPECT_GE(footer->frame().minY(), block->frame().maxY() + 10);
    EXPECT_EQ(LayoutEngine::lastUnsatisfiedCount(), 0u);
}

TEST_P(LayoutTest, ConstantChangesAndDeactivationTakeEffectOnTheNextPass) {
    auto bar = constrainedChild(*root);
    auto height = bar->heightAnchor().constraint(45);
    auto bottom = bar->bottomAnchor().constraint(root->bottomAnchor(), -20);
    LayoutConstraint::activate({bar->leadingAnchor().constraint(root->leadingAnchor()),
                                bar->widthAnchor().constraint(root->widthAnchor()), height, bottom});
    window->layoutIfNeeded();
    // Height 45 with the bottom 20 above root's bottom puts the top at H - 65.
    EXPECT_EQ(bar->frame(), Rect(0, H() - 65, W(), 45));

    height->setConstant(80);
    bottom->setConstant(-(Application::kKeyboardHeight));
    // Changing a constant on an active constraint must mark the window for another pass before
    // layoutIfNeeded applies it.
    EXPECT_TRUE(window->needsLayout());
    window->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), Rect(0, H() - 80 - Application::kKeyboardHeight, W(), 80));

    // The fixed 45 is turned off first; two required heights of 45 and 0.1 × H could not both
    // hold.
    height->setActive(false);
    auto replacement = bar->heightAnchor().constraint(root->heightAnchor(), 0.1, 0);
    replacement->identifier = "barHeight";
    replacement->setActive(true);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(bar->frame().height(), H() * 0.1);
    // The constraint activated last is at the end of the bar's list, found here by its identifier.
    EXPECT_EQ(bar->constraints().back()->identifier, "barHeight");
}

TEST_P(LayoutTest, AutoresizingFollowsTheSuperviewAndMixesWithConstraints) {
    // Created 100 × 100, then resized to root's bounds so its mask has a starting frame to follow.
    auto overlay = std::make_shared<View>(Rect(0, 0, 100, 100));
    overlay->setFrame(root->bounds());
    overlay->autoresizingMask = flexibleWidth | flexibleHeight;
    root->addSubview(overlay);
    // No mask is set on this view, so it keeps its frame when overlay grows or shrinks.
    auto fixed = std::make_shared<View>(Rect(10, 10, 30, 30));
    overlay->addSubview(fixed);
    auto centred = constrainedChild(*overlay);
    LayoutConstraint::activate({centred->centerXAnchor().constraint(overlay->centerXAnchor()),
                                centred->centerYAnchor().constraint(overlay->centerYAnchor()),
                                centred->widthAnchor().constraint(fixed->widthAnchor(), 2, 0),
                                centred->heightAnchor().constraint(20)});

    // Root is shrunk by 50 in width and 100 in height; overlay must follow it through its mask.
    root->setFrame({0, 0, W() - 50, H() - 100});
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->frame(), Rect(0, 0, W() - 50, H() - 100));
    EXPECT_EQ(fixed->frame(), Rect(10, 10, 30, 30));
    // Twice fixed's width of 30 gives 60 and the height is 20, centred in overlay: x = (W - 50)/2
    // - 30, y = (H - 100)/2 - 10.
    EXPECT_EQ(centred->frame(), Rect((W() - 50) / 2 - 30, (H() - 100) / 2 - 10, 60, 20));
}

TEST_P(LayoutTest, FittingSizeOfAContentView) {
    // The cell is never added to the window; fitting needs only the cell and its own subviews.
    auto cell = std::make_shared<View>(Rect(0, 0, W(), 44));
    auto title = std::make_shared<Label>();
    title->translatesAutoresizingMaskIntoConstraints = false;
    title->setText("Identity card");
    cell->addSubview(title);
    LayoutConstraint::activate({title->leadingAnchor().constraint(cell->leadingAnchor(), 15),
                                title->trailingAnchor().constraint(cell->trailingAnchor(), -15),
                                title->topAnchor().constraint(cell->topAnchor(), 12),
                                title->bottomAnchor().constraint(cell->bottomAnchor(), -12)});
    // A target height of 0 asks for the smallest height the constraints allow at width W.
    Size fitted = cell->systemLayoutSizeFitting({W(), 0});
    EXPECT_DOUBLE_EQ(fitted.width, W());
    // The title's own height plus 12 above and 12 below.
    EXPECT_DOUBLE_EQ(fitted.height, title->intrinsicContentSize().height + 24);
}

TEST_P(LayoutTest, ConstraintsToViewsOutsideTheHierarchyAreLeftOut) {
    // This view belongs to no hierarchy, so the constraint to it is left out and cannot clash with
    // the 5-point leading pin.
    auto stray = std::make_shared<View>();
    auto v = constrainedChild(*root);
    LayoutConstraint::activate({v->leadingAnchor().constraint(stray->leadingAnchor(), 40),
                                v->leadingAnchor().constraint(root->leadingAnchor(), 5),
                                v->widthAnchor().constraint(10), v->heightAnchor().constraint(10),
                                v->topAnchor().constraint(root->topAnchor())});
    window->layoutIfNeeded();
    // Only the pin to root places the view: x 5, and 10 × 10 from its size constraints.
    EXPECT_EQ(v->frame(), Rect(5, 0, 10, 10));
}

INSTANTIATE_TEST_SUITE_P(Profiles, LayoutTest, ::testing::Values(DeviceProfile::small(), DeviceProfile::tall()),
                         [](const auto& info) {
                             // Names each instance by the profile's size in whole points, so a
                             // failure shows which screen it ran on.
                             return "w" + std::to_string(int(info.param.size.width)) + "h" +
                                    std::to_string(int(info.param.size.height));
                         });

}  // namespace
}  // namespace kavri::platform
