#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Switch.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/Touch.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

class InteractionTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
        window = Window::make();
        window->makeKeyAndVisible();
        container = std::make_shared<View>(window->bounds());
        window->addSubview(container);
        button = std::make_shared<Button>(Rect(20, 100, 200, 45));
        button->setTitle("Continue");
        button->addTarget(
            this, [this](Control&) { ++taps; }, touchUpInside);
        container->addSubview(button);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> container;
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(InteractionTest, OnlyAVisibleEnabledReachableControlAnswersATap) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    auto cover = std::make_shared<View>(Rect(0, 0, 375, 300));
    std::vector<Case> cases = {
        {"hidden", [&] { button->setHidden(true); }, [&] { button->setHidden(false); }},
        {"transparent", [&] { button->setAlpha(0); }, [&] { button->setAlpha(1); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"not interactive", [&] { button->isUserInteractionEnabled = false; },
         [&] { button->isUserInteractionEnabled = true; }},
        {"hidden ancestor", [&] { container->setHidden(true); }, [&] { container->setHidden(false); }},
        {"non-interactive ancestor", [&] { container->isUserInteractionEnabled = false; },
         [&] { container->isUserInteractionEnabled = true; }},
        {"covered by another view", [&] { window->addSubview(cover); }, [&] { cover->removeFromSuperview(); }},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_FALSE(UiTestDriver::tap(button)) << c.name;
        EXPECT_EQ(taps, 0) << c.name;
        c.undo();
    }
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(UiTestDriver::findByText(*window, "Continue"), button);
}

TEST_F(InteractionTest, TapRecognizersAndSwitches) {
    auto card = std::make_shared<View>(Rect(0, 400, 375, 100));
    container->addSubview(card);
    int recognized = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        ++recognized;
        EXPECT_EQ(g.location(nullptr), Point(187.5, 50));
    });
    card->addGestureRecognizer(tap);
    EXPECT_TRUE(UiTestDriver::tap(card));
    tap->isEnabled = false;
    EXPECT_FALSE(UiTestDriver::tap(card));
    EXPECT_EQ(recognized, 1);

    auto toggle = std::make_shared<Switch>(Rect(20, 600, 51, 31));
    int changes = 0;
    toggle->addTarget(
        nullptr, [&](Control&) { ++changes; }, valueChanged);
    container->addSubview(toggle);
    EXPECT_TRUE(UiTestDriver::tap(toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(InteractionTest, AFingerTapsWithinTheSlopAndDragsTheScrollViewBeyondIt) {
    // The button inside a scroll view of twice its height.
    auto list = std::make_shared<ScrollView>(window->bounds());
    list->setContentSize({375, 1624});
    container->addSubview(list);
    button->removeFromSuperview();
    list->addSubview(button);
    const Point onButton{120, 122};

    struct Case {
        const char* name;
        std::vector<Point> path;  // from landing to lifting
        int taps;
        double offset;  // the list's content offset afterwards
    };
    const std::vector<Case> cases = {
        {"lifts where it landed", {onButton, onButton}, 1, 0},
        {"wanders within the slop", {onButton, {126, 128}, {124, 130}}, 1, 0},
        {"drags up beyond the slop: the content follows the whole way", {onButton, {120, 117}, {120, 82}}, 0, 40},
        {"drags back down past the start", {onButton, {120, 300}}, 0, 0},
    };
    for (const auto& c : cases) {
        list->setContentOffset({0, 0});
        taps = 0;
        Touch touch(*window, c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touch.move(c.path[i]);
        EXPECT_TRUE(touch.release(c.path.back())) << c.name;
        EXPECT_EQ(taps, c.taps) << c.name;
        EXPECT_DOUBLE_EQ(list->contentOffset().y, c.offset) << c.name;
    }

    // Beyond the slop over nothing that scrolls: neither a tap nor a drag.
    list->isScrollEnabled = false;
    taps = 0;
    Touch wandering(*window, onButton);
    wandering.move({120, 160});
    EXPECT_FALSE(wandering.release({120, 160}));
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(wandering.isDragging());
    EXPECT_FALSE(Touch::scrollAt(*window, onButton, 0, 100)) << "the wheel finds nothing to scroll either";
    list->isScrollEnabled = true;
    EXPECT_TRUE(Touch::scrollAt(*window, onButton, 0, 5000));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 1624 - 812) << "clamped as a drag is";
}

TEST_F(InteractionTest, TheViewUnderTheFingerWhenItLandsKeepsTheTouch) {
    Touch touch(*window, {120, 122});
    // A screen slides over the button while the finger is down: the button still takes the tap.
    auto cover = std::make_shared<View>(window->bounds());
    window->addSubview(cover);
    EXPECT_TRUE(touch.release({120, 122}));
    EXPECT_EQ(taps, 1);
    cover->removeFromSuperview();

    // The button leaves its screen while the finger is down: nothing answers.
    Touch gone(*window, {120, 122});
    button->removeFromSuperview();
    EXPECT_FALSE(gone.release({120, 122}));
    EXPECT_EQ(taps, 1);
}

/// Records what a text field tells its delegate; rejects digits.
class FieldDelegate : public TextFieldDelegate {
public:
    std::vector<std::string> events;
    bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& s) override {
        events.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" + s +
                         "'");
        return s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]));
    }
    void textFieldDidBeginEditing(TextField&) override { events.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { events.push_back("end"); }
    bool textFieldShouldReturn(TextField& field) override {
        events.push_back("return");
        return field.resignFirstResponder();
    }
};

TEST_F(InteractionTest, TypingAsksTheDelegateWithUtf16RangesAndSendsEditingEvents) {
    auto field = std::make_shared<TextField>(Rect(20, 200, 335, 40));
    field->placeholder = "Search country";
    auto delegate = std::make_shared<FieldDelegate>();
    field->delegate = delegate;
    std::vector<std::string> actions;
    field->addTarget(
        nullptr, [&](Control&) { actions.push_back("didBegin"); }, editingDidBegin);
    field->addTarget(
        nullptr, [&](Control&) { actions.push_back("changed"); }, editingChanged);
    field->addTarget(
        nullptr, [&](Control&) { actions.push_back("didEnd"); }, editingDidEnd);
    container->addSubview(field);
    int keyboardShows = 0;
    NotificationCenter::defaultCenter().addObserver(
        this,
        [&](const Notification& n) {
            ++keyboardShows;
            auto frame = std::dynamic_pointer_cast<RectValue>(
                std::get<std::shared_ptr<Object>>(n.userInfo.at(Application::keyboardFrameEndUserInfoKey)));
            ASSERT_NE(frame, nullptr);
            EXPECT_GT(frame->value.height(), 0);
        },
        Application::keyboardWillShowNotification);

    EXPECT_EQ(UiTestDriver::findByText(*window, "Search country"), field);
    ASSERT_TRUE(UiTestDriver::type(field,
                                   "a\xF0\x9F\x98\x80"
                                   "1b"));  // a, an emoji, a digit, b
    EXPECT_EQ(field->text(),
              "a\xF0\x9F\x98\x80"
              "b");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    field->pressReturn();
    NotificationCenter::defaultCenter().removeObserver(this);

    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"begin", "change 0,0 'a'", "change 1,0 '\xF0\x9F\x98\x80'", "change 3,0 '1'",
                                        "change 3,0 'b'", "change 3,1 ''", "change 1,2 ''", "return", "end"}));
    EXPECT_EQ(actions,
              (std::vector<std::string>{"didBegin", "changed", "changed", "changed", "changed", "changed", "didEnd"}));
    EXPECT_EQ(keyboardShows, 1);
    EXPECT_FALSE(field->isFirstResponder());

    field->setEnabled(false);
    EXPECT_FALSE(UiTestDriver::type(field, "x"));
    EXPECT_EQ(field->text(), "a");
}

class LinkDelegate : public TextViewDelegate {
public:
    bool allow = false;
    std::vector<std::pair<std::string, TextRange>> links;
    bool textViewShouldInteractWithURL(TextView&, const std::string& url, TextRange range) override {
        links.emplace_back(url, range);
        return allow;
    }
};

TEST_F(InteractionTest, TextViewLinksGoToTheDelegateAndOpenWhenAllowed) {
    auto text = std::make_shared<TextView>(Rect(20, 300, 335, 100));
    text->isEditable = false;
    AttributedString terms("I accept the terms");
    terms.addAttributes({std::nullopt, std::nullopt, false, "https://example.invalid/terms"}, {13, 5});
    text->setAttributedText(terms);
    auto delegate = std::make_shared<LinkDelegate>();
    text->delegate = delegate;
    container->addSubview(text);

    EXPECT_FALSE(text->interactWithLink(2));
    EXPECT_TRUE(text->interactWithLink(14));
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    delegate->allow = true;
    EXPECT_TRUE(text->interactWithLink(17));
    ASSERT_EQ(delegate->links.size(), 2u);
    EXPECT_EQ(delegate->links[0].second, (TextRange{13, 5}));
    EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://example.invalid/terms"}));
}

TEST_F(InteractionTest, ImageViewFrameAnimationRunsItsRepeatsOnTheClock) {
    auto spinner = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
    for (int i = 0; i < 4; ++i) spinner->animationImages.push_back(Image::filled({40, 40}, Color::white(i / 4.0)));
    spinner->animationDuration = 0.4;
    spinner->animationRepeatCount = 1;
    spinner->startAnimating();
    EXPECT_EQ(spinner->currentAnimationFrame(), 0u);
    advanceSeconds(0.1);
    EXPECT_EQ(spinner->currentAnimationFrame(), 1u);
    EXPECT_EQ(spinner->displayedImage(), spinner->animationImages[1]);
    advanceSeconds(0.2);
    EXPECT_EQ(spinner->currentAnimationFrame(), 3u);
    advanceSeconds(0.1);
    EXPECT_FALSE(spinner->isAnimating());
}

}  // namespace
}  // namespace kavri::platform
