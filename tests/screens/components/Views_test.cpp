/*
 * Checks the smaller shared views: the search field's layout, state colours and delegate calls;
 * the error strip's texts from the text service; how both follow a resize; the countdown ring's
 * angles; the record button's layers; pass-through hit testing; nib-based setup; corner masks; and
 * Lottie views placed over placeholders. `SetUp` resets both the style and the text service,
 * because one test imports texts that later views would otherwise pick up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

#include "ManualClockFixture.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/components/CountdownView.hpp"
#include "screens/components/KavriErrorMessageView.hpp"
#include "screens/components/KavriSearchField.hpp"
#include "screens/components/RecordButtonView.hpp"
#include "screens/components/UIPassthroughView.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/extension/UIViewExtension.hpp"

namespace kavri {
namespace {

using Role = KavriStyle::Color;
constexpr double pi = std::numbers::pi;

class ViewsTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        KavriTextService::shared().reset();
    }
};

// Keeps every text the field reports, in order, so a test can check both the count and the
// sequence.
struct RecordingDelegate : KavriSearchFieldDelegate {
    std::vector<std::string> texts;
    void searchTextDidChange(const std::string& text) override { texts.push_back(text); }
};

TEST_F(ViewsTest, SearchFieldLayoutAndLooks) {
    KavriSearchField field(platform::Rect{0, 0, 300, 40});
    // At 300 × 40 the icon is 20 square, 10 points from the right and centred vertically: 300 − 30
    // = 270, and (40 − 20) / 2 = 10. The text field runs from x 10 to the icon's left edge, a
    // width of 260.
    EXPECT_EQ(field.icon()->frame(), (platform::Rect{270, 10, 20, 20}));
    EXPECT_EQ(field.bottomLine()->frame(), (platform::Rect{0, 39, 300, 1}));
    EXPECT_EQ(field.textField()->frame(), (platform::Rect{10, 0, 260, 40}));
    EXPECT_EQ(field.bottomLine()->backgroundColor(), KavriStyle::color(Role::Gray2));
    EXPECT_EQ(field.icon()->tintColor(), KavriStyle::color(Role::Gray2));
    // Disabling changes the underline to `Gray3` and stops the text field taking touches.
    field.setState(KavriSearchField::State::disabled);
    EXPECT_EQ(field.bottomLine()->backgroundColor(), KavriStyle::color(Role::Gray3));
    EXPECT_FALSE(field.textField()->isUserInteractionEnabled);
}

TEST_F(ViewsTest, SearchFieldTellsItsDelegateEveryEdit) {
    auto window = platform::Window::make();
    auto field = std::make_shared<KavriSearchField>(platform::Rect{0, 0, 300, 40});
    window->addSubview(field);
    auto delegate = std::make_shared<RecordingDelegate>();
    field->delegate = delegate;

    // Typing makes the field active and turns the underline `Primary`.
    ASSERT_TRUE(platform::UiTestDriver::type(field->textField(), "a"));
    EXPECT_EQ(field->state(), KavriSearchField::State::active);
    EXPECT_EQ(field->bottomLine()->backgroundColor(), KavriStyle::color(Role::Primary));
    field->textField()->deleteBackward();
    // Each edit, deletion included, reaches the delegate. Deleting the one character reports the
    // empty text.
    EXPECT_EQ(delegate->texts, (std::vector<std::string>{"a", ""}));

    // A range outside the text is refused and nobody hears of it.
    auto* asDelegate = field->textField()->delegate.lock().get();
    // On an empty text, a range starting at 3 lies outside it.
    EXPECT_FALSE(asDelegate->textFieldShouldChangeCharacters(*field->textField(), {3, 1}, "x"));
    EXPECT_EQ(delegate->texts.size(), 2u);

    field->textField()->resignFirstResponder();
    EXPECT_EQ(field->state(), KavriSearchField::State::normal);

    // Without a delegate edits are still accepted.
    field->delegate.reset();
    ASSERT_TRUE(platform::UiTestDriver::type(field->textField(), "bc"));
    EXPECT_EQ(field->text(), "bc");

    // Ending an edit while disabled leaves the field disabled.
    field->setState(KavriSearchField::State::disabled);
    // Calling the end-of-editing hook directly leaves a disabled field disabled instead of
    // returning it to normal.
    asDelegate->textFieldDidEndEditing(*field->textField());
    EXPECT_EQ(field->state(), KavriSearchField::State::disabled);
}

TEST_F(ViewsTest, ErrorMessageViewShowsItsTextFromTheTextService) {
    // A new strip starts in the error state with the default error text. Its icon sits 15 points
    // down, centred in the 50-point height, and the message runs from x 65 to 305, leaving a
    // 15-point right margin.
    KavriErrorMessageView view(platform::Rect{0, 0, 320, 50});
    EXPECT_EQ(view.backgroundColor(), KavriStyle::color(Role::Error));
    EXPECT_EQ(view.message()->text(), "Error\u2026");
    EXPECT_EQ(view.icon()->frame(), (platform::Rect{30, 15, 20, 20}));
    EXPECT_EQ(view.message()->frame().x(), 65);
    EXPECT_EQ(view.message()->frame().maxX(), 305);
    EXPECT_EQ(view.message()->textColor(), KavriStyle::color(Role::White));
    view.setState(KavriErrorMessageView::State::warning);
    EXPECT_EQ(view.backgroundColor(), KavriStyle::color(Role::Primary));
    EXPECT_EQ(view.message()->text(), "Warning\u2026");

    // Imported texts replace the defaults under their key, and a strip built afterwards shows the
    // replacement.
    KavriTextService::shared().importTexts({{"kavri.platform.component.error.message.view.error", "Fehler"}});
    EXPECT_EQ(KavriErrorMessageView(platform::Rect{0, 0, 320, 50}).message()->text(), "Fehler");
}

TEST_F(ViewsTest, SearchFieldAndErrorViewFollowAResize) {
    // Laid out once at 300 x 40 (search field) and 320 x 50 (error view), then grown by 100 x 20:
    // the search icon keeps its right and bottom margins, the underline stays at the bottom, the
    // error view's icon and message keep their bottom margins and the message widens.
    KavriSearchField field(platform::Rect{0, 0, 300, 40});
    KavriErrorMessageView view(platform::Rect{0, 0, 320, 50});
    field.setFrame({0, 0, 400, 60});
    view.setFrame({0, 0, 420, 70});

    struct Case {
        const char* name;
        std::shared_ptr<platform::View> subview;
        platform::Rect expected;
    };
    // For example, the grown search icon sits at 400 − 30 = 370 and 60 − 30 = 30, keeping its
    // 10-point right and bottom margins. The error message widens to 420 − 65 − 15 = 340.
    const Case cases[] = {
        {"search icon", field.icon(), {370, 30, 20, 20}},
        {"search text field", field.textField(), {10, 0, 360, 60}},
        {"search underline", field.bottomLine(), {0, 59, 400, 1}},
        {"error icon", view.icon(), {30, 35, 20, 20}},
        {"error message", view.message(), {65, 37, 340, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.subview->frame(), c.expected) << c.name;
}

TEST_F(ViewsTest, CountdownRing) {
    CountdownView full(platform::Rect{0, 0, 100, 100});
    // A new countdown shows 30 and a full ring, from 0 to 2π.
    EXPECT_EQ(full.label()->text(), "30");
    EXPECT_EQ(full.ringStartAngle(), 0);
    EXPECT_EQ(full.ringEndAngle(), 2 * pi);
    EXPECT_EQ(full.layerBackground()->path.bounds(), (platform::Rect{0, 0, 100, 100}));
    EXPECT_EQ(full.layerForeground()->lineWidth, 4);

    full.setCurrentValue(15);
    EXPECT_NEAR(full.ringStartAngle(), pi / 2, 1e-6);  // from the bottom, clockwise over the left, to the top
    EXPECT_EQ(full.ringEndAngle(), -pi / 2);
    EXPECT_EQ(full.label()->text(), "15");
    // Rebuilt, not piled up.
    EXPECT_EQ(full.layer()->sublayers().size(), 2u);
    EXPECT_EQ(full.subviews().size(), 1u);

    // Even with a maximum of zero, the next value still gives a finite start angle and updates the
    // label.
    full.setMaxValue(0);
    full.setCurrentValue(5);
    EXPECT_NEAR(full.ringStartAngle(), 3 * pi / 2, 1e-9);
    EXPECT_EQ(full.label()->text(), "5");

    CountdownView odd(platform::Rect{0, 0, 101, 101});
    // The 101-point view gets the same 100-point background as the 100-point one. Its foreground
    // path is 4 points narrower, the width of its line.
    EXPECT_EQ(odd.layerBackground()->path.bounds(), (platform::Rect{0, 0, 100, 100}));
    EXPECT_EQ(odd.layerForeground()->path.bounds().width(), 96);  // a ring of radius 48
}

TEST_F(ViewsTest, RecordButtonAndPassThroughView) {
    RecordButtonView record(platform::Rect{0, 0, 60, 60});
    // The disc is sublayer 0 and the ring sublayer 1, so the casts below rely on that order.
    ASSERT_EQ(record.layer()->sublayers().size(), 2u);
    auto disc = std::static_pointer_cast<platform::ShapeLayer>(record.layer()->sublayers()[0]);
    auto ring = std::static_pointer_cast<platform::ShapeLayer>(record.layer()->sublayers()[1]);
    // The white disc sits 4 points inside the full-size ring, which has a 2-point line.
    EXPECT_EQ(disc->path.bounds(), (platform::Rect{4, 4, 52, 52}));
    EXPECT_EQ(disc->fillColor, platform::Color::whiteColor());
    EXPECT_EQ(ring->path.bounds(), (platform::Rect{0, 0, 60, 60}));
    EXPECT_EQ(ring->lineWidth, 2);

    auto root = std::make_shared<platform::View>(platform::Rect{0, 0, 200, 200});
    auto behind = std::make_shared<platform::View>(platform::Rect{0, 0, 200, 200});
    auto overlay = std::make_shared<UIPassthroughView>(platform::Rect{0, 0, 200, 200});
    auto child = std::make_shared<platform::View>(platform::Rect{10, 10, 50, 50});
    root->addSubview(behind);
    root->addSubview(overlay);
    overlay->addSubview(child);
    // The overlay covers the whole root yet yields points where it has no child, so they reach the
    // view behind it, while its child still takes the points it covers.
    EXPECT_EQ(root->hitTest({150, 150}), behind);
    EXPECT_EQ(root->hitTest({20, 20}), child);
}

// A view named as the intro's item view, whose layout the nib registry finds by that name. In a
// namespace of its own: the framework's own class of that name is in the test program too.
namespace nib_double {
class KavriIntroItemView : public platform::View {
public:
    using platform::View::View;
    std::shared_ptr<platform::View> outlet;
};
}  // namespace nib_double

TEST_F(ViewsTest, SetupFromXibFileFillsTheViewWithItsLayout) {
    // The factory hands its content view to an owner of the double's type through `outlet`, then
    // returns it as the nib's only view.
    platform::Nib::registerNib("KavriIntroItemView", [](platform::Object* owner) {
        auto content = std::make_shared<platform::View>();
        if (auto* item = dynamic_cast<nib_double::KavriIntroItemView*>(owner)) item->outlet = content;
        return std::vector<std::shared_ptr<platform::View>>{content};
    });
    auto item = std::make_shared<nib_double::KavriIntroItemView>(platform::Rect{0, 0, 120, 80});
    // The layout name is the bare class name, without its namespace.
    EXPECT_EQ(UIViewExtension::layoutName(*item), "KavriIntroItemView");
    // Setup adds the content as a subview, clears the owner's background, and makes the content
    // follow later resizes, as the checks below show.
    UIViewExtension::setupFromXibFile(*item);
    ASSERT_TRUE(item->outlet);
    EXPECT_EQ(item->outlet->superview(), item);
    EXPECT_EQ(item->backgroundColor(), platform::Color::clear());
    item->setFrame({0, 0, 200, 90});
    item->layoutIfNeeded();
    EXPECT_EQ(item->outlet->frame(), (platform::Rect{0, 0, 200, 90}));
    // Removes the registration so later tests find no layout under this name.
    platform::Nib::unregisterNib("KavriIntroItemView");
}

TEST_F(ViewsTest, RoundCornersMasksOnlyTheGivenCorners) {
    platform::View view(platform::Rect{0, 0, 100, 50});
    // Only the two top corners are rounded, with a radius of 16. Points just inside them fall
    // outside the mask, while points just inside the square bottom corners stay in.
    UIViewExtension::roundCorners(view, platform::topLeft | platform::topRight, 16);
    auto mask = std::dynamic_pointer_cast<platform::ShapeLayer>(view.layer()->mask);
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->path.contains({1, 1}));
    EXPECT_FALSE(mask->path.contains({99, 1}));
    EXPECT_TRUE(mask->path.contains({0.5, 49.5}));
    EXPECT_TRUE(mask->path.contains({99.5, 49.5}));
}

TEST_F(ViewsTest, ShowNewLottieViewCoversThePlaceholderAndReusesItsView) {
    auto root = std::make_shared<platform::View>(platform::Rect{0, 0, 300, 300});
    auto placeholder = std::make_shared<platform::View>(platform::Rect{20, 30, 100, 100});
    root->addSubview(placeholder);
    // The new view plays at once and lies above every other subview of the root.
    auto shown = UIViewExtension::showNewLottieViewAt(placeholder, "right_arrow", false, std::nullopt, nullptr);
    ASSERT_TRUE(shown->animation());
    EXPECT_TRUE(shown->isAnimationPlaying());
    EXPECT_EQ(root->subviews().back(), shown);
    auto first = shown->animation();
    auto again =
        UIViewExtension::showNewLottieViewAt(placeholder, "liveness_dot", false, platform::Color::rgba(0, 0, 1), shown);
    EXPECT_EQ(again, shown);
    EXPECT_NE(shown->animation(), first);
    EXPECT_EQ(root->subviews().size(), 2u);
    // After a layout pass the reused view still covers the placeholder.
    root->setFrame({0, 0, 300, 300});
    root->layoutIfNeeded();
    EXPECT_EQ(shown->frame(), placeholder->frame());

    // A placeholder gone before the animation arrives: the late animation is not shown.
    auto gone = std::make_shared<platform::View>(platform::Rect{0, 0, 50, 50});
    root->addSubview(gone);
    const auto fileUrl =
        platform::URL::fileURL(*LottieAnimationExtension::bundleAnimationPath("loading")).absoluteString();
    // The placeholder is removed and released before this asynchronous load can finish. Once the
    // cache holds the animation, the view returned here has none and is not playing.
    auto late = UIViewExtension::showNewLottieViewAt(gone, fileUrl, false, std::nullopt, nullptr);
    gone->removeFromSuperview();
    gone.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!LottieAnimationCache::shared().contains(fileUrl) && std::chrono::steady_clock::now() < deadline) {
        runUntilIdle();
    }
    ASSERT_TRUE(LottieAnimationCache::shared().contains(fileUrl));
    EXPECT_FALSE(late->animation());
    EXPECT_FALSE(late->isAnimationPlaying());
}

}  // namespace
}  // namespace kavri
