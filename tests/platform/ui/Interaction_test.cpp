#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "KeyboardNotifications.hpp"
#include "ManualClockFixture.hpp"
#include "ProfilePicture.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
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

constexpr double kCaretPictureScale = 2;

/// What a rendered area shows of a caret and of text, column by column, in points.
struct Columns {
    /// The left and right edges of the columns holding the tint's blue (the caret), and the top
    /// and bottom of its rows.
    std::optional<double> caretLeft, caretRight, caretTop, caretBottom;
    /// The right edge of the columns holding dark pixels (the text).
    std::optional<double> textRight;
};

Columns columnsIn(const Image& picture, const Rect& area) {
    Columns found;
    for (int x = static_cast<int>(area.minX() * kCaretPictureScale);
         x < static_cast<int>(area.maxX() * kCaretPictureScale); ++x) {
        for (int y = static_cast<int>(area.minY() * kCaretPictureScale);
             y < static_cast<int>(area.maxY() * kCaretPictureScale); ++y) {
            const Color c = picture.pixel(x, y);
            const double left = x / kCaretPictureScale, right = (x + 1) / kCaretPictureScale;
            if (c.blue > 0.8 && c.red < 0.3 && c.green < 0.7) {
                if (!found.caretLeft) found.caretLeft = left;
                found.caretRight = right;
                const double top = y / kCaretPictureScale;
                found.caretTop = std::min(found.caretTop.value_or(top), top);
                found.caretBottom = std::max(found.caretBottom.value_or(0.0), top + 1 / kCaretPictureScale);
            } else if (c.red < 0.4 && c.green < 0.4 && c.blue < 0.4) {
                found.textRight = right;
            }
        }
    }
    return found;
}

/// Text inputs on a white screen (the fixture's button taken away), and what a picture of it
/// shows.
class TextInputTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        button->removeFromSuperview();
        container->setBackgroundColor(Color::whiteColor());
    }
    std::shared_ptr<TextField> addField(View& to, const Rect& frame) {
        auto field = std::make_shared<TextField>(frame);
        to.addSubview(field);
        return field;
    }
    Columns shownIn(const Rect& area) { return columnsIn(*Renderer::render(*window, kCaretPictureScale), area); }
};

TEST_F(TextInputTest, AFocusedFieldBlinksACaretAfterItsTextShownAgainAfterEachChange) {
    const Rect frame{20, 200, 335, 40};
    auto field = addField(*container, frame);
    field->setText("Koeln");
    EXPECT_FALSE(shownIn(frame).caretLeft) << "no caret before editing";

    ASSERT_TRUE(UiTestDriver::tap(field));
    // Half a second shown, half a second hidden, from the moment editing began.
    struct Phase {
        double at;
        bool shown;
    };
    double now = 0;
    for (Phase phase : {Phase{0.25, true}, Phase{0.75, false}, Phase{1.25, true}, Phase{1.8, false}}) {
        advanceSeconds(phase.at - now);
        now = phase.at;
        const Columns seen = shownIn(frame);
        EXPECT_EQ(seen.caretLeft.has_value(), phase.shown) << "at " << phase.at << " s";
        EXPECT_EQ(field->isCaretShown(), phase.shown) << "at " << phase.at << " s";
        if (!phase.shown || !seen.caretLeft || !seen.textRight) continue;
        // Right after the last letter, where the next one goes.
        EXPECT_GE(*seen.caretLeft, *seen.textRight - 0.5) << "at " << phase.at << " s";
        EXPECT_LE(*seen.caretLeft, *seen.textRight + 3) << "at " << phase.at << " s";
        EXPECT_LE(*seen.caretRight - *seen.caretLeft, TextCaret::kWidth + 1);
    }
    // A change in the hidden half shows the caret at once, after the new letter, and blinks on
    // from there.
    const double before = *shownIn(frame).textRight;
    ASSERT_TRUE(UiTestDriver::typeIntoFirstResponder(*window, "r"));
    Columns seen = shownIn(frame);
    ASSERT_TRUE(seen.caretLeft);
    EXPECT_GT(*seen.caretLeft, before);
    advanceSeconds(0.45);
    EXPECT_TRUE(shownIn(frame).caretLeft);
    advanceSeconds(0.1);
    EXPECT_FALSE(shownIn(frame).caretLeft);

    advanceSeconds(0.5);
    ASSERT_TRUE(field->isCaretShown());
    field->resignFirstResponder();
    EXPECT_FALSE(shownIn(frame).caretLeft) << "no caret after editing";
    advanceSeconds(0.5);
    EXPECT_FALSE(shownIn(frame).caretLeft) << "the blinking ended with the editing";
}

TEST_F(TextInputTest, TheCaretStandsWhereTypingGoesInAnEmptyFieldALongTextAndATextView) {
    // An empty field: at its start, not after the placeholder.
    const Rect emptyFrame{20, 100, 335, 40};
    auto empty = addField(*container, emptyFrame);
    empty->placeholder = "Street and number";
    empty->textColor = Color::black();
    ASSERT_TRUE(UiTestDriver::tap(empty));
    Columns seen = shownIn(emptyFrame);
    ASSERT_TRUE(seen.caretLeft);
    EXPECT_LE(*seen.caretLeft, emptyFrame.minX() + 1);

    // Text longer than the field: its end stays in sight with the caret at the field's right.
    const Rect longFrame{20, 200, 150, 40};
    auto longer = addField(*container, longFrame);
    ASSERT_TRUE(UiTestDriver::type(longer, "Hauptstrasse 117 Hinterhaus links"));
    seen = shownIn(longFrame);
    ASSERT_TRUE(seen.caretLeft);
    ASSERT_TRUE(seen.textRight);
    EXPECT_GE(*seen.caretLeft, longFrame.maxX() - TextCaret::kWidth - 1);
    EXPECT_LE(*seen.caretRight, longFrame.maxX());
    EXPECT_GE(*seen.textRight, longFrame.maxX() - 12) << "the end of the text shows beside the caret";
    EXPECT_FALSE(shownIn({0, 200, longFrame.minX(), 40}).textRight)
        << "the text's start slid out of the field and is not drawn beside it";

    // A text view: after its last character, blinking as a field's does.
    const Rect boxFrame{20, 300, 335, 80};
    auto box = std::make_shared<TextView>(boxFrame);
    container->addSubview(box);
    ASSERT_TRUE(UiTestDriver::type(box, "No time"));
    seen = shownIn(boxFrame);
    ASSERT_TRUE(seen.caretLeft);
    ASSERT_TRUE(seen.textRight);
    EXPECT_GE(*seen.caretLeft, *seen.textRight - 0.5);
    EXPECT_LE(*seen.caretLeft, *seen.textRight + 3);
    advanceSeconds(0.75);
    EXPECT_FALSE(shownIn(boxFrame).caretLeft);
    EXPECT_FALSE(box->isCaretShown());
}

TEST_F(TextInputTest, TabMovesTheFocusThroughTheScreensFieldsInReadingOrderAndIsNeverTyped) {
    // Added out of reading order: the city and postcode share a row, postcode on the right.
    auto zip = addField(*container, {200, 160, 155, 40});
    auto city = addField(*container, {20, 160, 170, 40});
    auto street = addField(*container, {20, 100, 335, 40});
    auto disabled = addField(*container, {20, 220, 335, 40});
    disabled->setEnabled(false);
    auto hidden = addField(*container, {20, 260, 335, 40});
    hidden->setHidden(true);
    auto country = addField(*container, {20, 300, 335, 40});
    // Another screen over this one (a popup): its field is not this screen's.
    auto popup = std::make_shared<View>(Rect(0, 500, 375, 300));
    window->addSubview(popup);
    auto elsewhere = addField(*popup, {20, 20, 335, 40});

    EXPECT_FALSE(UiTestDriver::pressTab(*window)) << "no field has the focus";
    ASSERT_TRUE(UiTestDriver::type(street, "Heidestrasse 17\tKoeln\t50667"));
    EXPECT_EQ(street->text(), "Heidestrasse 17");
    EXPECT_EQ(city->text(), "Koeln");
    EXPECT_EQ(zip->text(), "50667");
    ASSERT_TRUE(zip->isFirstResponder());

    const auto focused = [&] { return window->firstResponder(); };
    struct Step {
        bool backwards;
        std::shared_ptr<TextField> then;
    };
    for (const Step& step : {Step{false, country}, Step{false, country}, Step{true, zip}, Step{true, city},
                             Step{true, street}, Step{true, street}}) {
        EXPECT_TRUE(UiTestDriver::pressTab(*window, step.backwards));
        EXPECT_EQ(focused(), step.then);
    }
    for (const auto& field : {street, city, zip, disabled, hidden, country, elsewhere}) {
        EXPECT_EQ(field->text().find('\t'), std::string::npos) << field->text();
    }
    EXPECT_EQ(elsewhere->text(), "");

    // From the popup's field, Tab stays on the popup, where it is the last field.
    ASSERT_TRUE(UiTestDriver::tap(elsewhere));
    EXPECT_TRUE(UiTestDriver::pressTab(*window));
    EXPECT_EQ(focused(), elsewhere);
}

// With no on-screen keyboard to make room for, nothing else brings a text input that takes the
// focus out of hiding: a field reached by Tab, or a text box that opens under the last row of a
// list and takes the focus by itself.
TEST_F(TextInputTest, ATextInputTakingTheFocusIsScrolledIntoSight) {
    Application::shared().setOnScreenKeyboard(false);
    auto scroll = std::make_shared<ScrollView>(Rect(0, 100, 375, 120));
    scroll->setContentSize({375, 400});
    container->addSubview(scroll);
    auto first = addField(*scroll, {20, 20, 335, 40});
    auto second = addField(*scroll, {20, 100, 335, 40});  // its lower half below the scroll view
    ASSERT_TRUE(UiTestDriver::tap(first));
    ASSERT_TRUE(UiTestDriver::pressTab(*window));
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(scroll->contentOffset().y, 20) << "scrolled just enough to show the whole field";

    auto box = std::make_shared<TextView>(Rect(20, 300, 335, 60));  // wholly below
    scroll->addSubview(box);
    ASSERT_TRUE(box->becomeFirstResponder());
    EXPECT_EQ(scroll->contentOffset().y, 240);
}

TEST_F(TextInputTest, AHardwareKeyboardPostsNoKeyboardNotificationsAndTakingItHidesTheOnScreenOne) {
    auto& application = Application::shared();
    test::KeyboardNotifications keyboard;
    auto field = addField(*container, {20, 100, 335, 40});
    ASSERT_TRUE(UiTestDriver::tap(field));
    EXPECT_TRUE(application.isKeyboardShown());

    // A hardware keyboard taken while the on-screen one is up: that one goes.
    application.setOnScreenKeyboard(false);
    EXPECT_FALSE(application.isKeyboardShown());
    field->resignFirstResponder();
    ASSERT_TRUE(UiTestDriver::tap(field));
    field->resignFirstResponder();
    EXPECT_EQ(keyboard.posted, (std::vector<std::string>{Application::keyboardWillShowNotification,
                                                         Application::keyboardWillHideNotification}));
    EXPECT_FALSE(application.isKeyboardShown());

    application.setOnScreenKeyboard(true);
    ASSERT_TRUE(UiTestDriver::tap(field));
    EXPECT_TRUE(application.isKeyboardShown());
    EXPECT_EQ(keyboard.posted.size(), 3u);
}

/// A key of a hardware keyboard on the window's focused text input, by name: "Left", "Right",
/// "Home", "End", "Backspace", "Delete", "Return", or "type X" / "paste X".
void press(Window& window, const std::string& key) {
    static const std::vector<std::pair<std::string, CaretMovement>> moves{{"Left", CaretMovement::left},
                                                                          {"Right", CaretMovement::right},
                                                                          {"Home", CaretMovement::lineStart},
                                                                          {"End", CaretMovement::lineEnd}};
    for (const auto& [name, movement] : moves) {
        if (key == name) {
            ASSERT_TRUE(UiTestDriver::moveCaret(window, movement));
            return;
        }
    }
    if (key == "Backspace") {
        ASSERT_TRUE(UiTestDriver::deleteBackward(window));
    } else if (key == "Delete") {
        ASSERT_TRUE(UiTestDriver::deleteForward(window));
    } else if (key == "Return") {
        ASSERT_TRUE(UiTestDriver::pressReturn(window));
    } else if (key.rfind("type ", 0) == 0) {
        ASSERT_TRUE(UiTestDriver::typeIntoFirstResponder(window, key.substr(5)));
    } else if (key.rfind("paste ", 0) == 0) {
        ASSERT_TRUE(UiTestDriver::paste(window, key.substr(6)));
    } else {
        FAIL() << "no key " << key;
    }
}

/// One key on a focused text input: the text and caret after it, and the change the delegate
/// was asked about ("" when it was asked nothing).
struct EditingStep {
    std::string key;
    std::string text;
    size_t caret;
    std::string change;
};

/// Records the changes a text view asks its delegate about.
class BoxDelegate : public TextViewDelegate {
public:
    std::vector<std::string> events;
    bool textViewShouldChangeText(TextView&, TextRange range, const std::string& s) override {
        events.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" + s +
                         "'");
        return true;
    }
};

/// The change the delegate was asked about since `seen` events, and `seen` moved past it.
std::string changeSince(const std::vector<std::string>& events, size_t& seen) {
    std::string change;
    for (; seen < events.size(); ++seen) change += events[seen];
    return change;
}

TEST_F(TextInputTest, KeysEditAFieldAtTheCaretAndEachChangeGoesThroughItsDelegateWithItsRange) {
    auto field = addField(*container, {20, 200, 335, 40});
    auto delegate = std::make_shared<FieldDelegate>();
    field->delegate = delegate;
    field->setText("Gr\u00fc\u00dfe");  // G r ü ß e: five characters, seven bytes
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->caretPosition(), 5u) << "editing starts after the last character";
    size_t seen = delegate->events.size();
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    for (const EditingStep& step : std::vector<EditingStep>{
             {"Home", "Gr\u00fc\u00dfe", 0, ""},
             {"Left", "Gr\u00fc\u00dfe", 0, ""},
             {"Backspace", "Gr\u00fc\u00dfe", 0, ""},
             {"Right", "Gr\u00fc\u00dfe", 1, ""},
             {"Right", "Gr\u00fc\u00dfe", 2, ""},
             {"Delete", "Gr\u00dfe", 2, "change 2,1 ''"},
             {"type \u00fc", "Gr\u00fc\u00dfe", 3, "change 2,0 '\u00fc'"},
             {"Left", "Gr\u00fc\u00dfe", 2, ""},
             {"Backspace", "G\u00fc\u00dfe", 1, "change 1,1 ''"},
             {"type 7", "G\u00fc\u00dfe", 1, "change 1,0 '7'"},  // refused: text and caret stay
             {"End", "G\u00fc\u00dfe", 4, ""},
             {"Delete", "G\u00fc\u00dfe", 4, ""},
             {"paste ab\r\ncd\ne", "G\u00fc\u00dfeab cd e", 11, "change 4,0 'ab cd e'"},
             {"type " + emoji, "G\u00fc\u00dfeab cd e" + emoji, 13, "change 11,0 '" + emoji + "'"},
             {"Left", "G\u00fc\u00dfeab cd e" + emoji, 11, ""},
             {"Right", "G\u00fc\u00dfeab cd e" + emoji, 13, ""},
             {"Left", "G\u00fc\u00dfeab cd e" + emoji, 11, ""},
             {"Delete", "G\u00fc\u00dfeab cd e", 11, "change 11,2 ''"},
         }) {
        press(*window, step.key);
        EXPECT_EQ(field->text(), step.text) << step.key;
        EXPECT_EQ(field->caretPosition(), step.caret) << step.key;
        EXPECT_EQ(changeSince(delegate->events, seen), step.change) << step.key;
    }
}

TEST_F(TextInputTest, KeysEditATextViewAtTheCaretAndHomeAndEndKeepToTheCaretsLine) {
    auto box = std::make_shared<TextView>(Rect(20, 300, 335, 120));
    container->addSubview(box);
    auto delegate = std::make_shared<BoxDelegate>();
    box->delegate = delegate;
    const std::string reason = "Zu teuer\nzu sp\u00e4t";  // lines of 8 and 7 characters
    box->setText(reason);
    ASSERT_TRUE(box->becomeFirstResponder());
    EXPECT_EQ(box->caretPosition(), 16u);
    size_t seen = 0;
    for (const EditingStep& step : std::vector<EditingStep>{
             {"Home", reason, 9, ""},
             {"Left", reason, 8, ""},  // over the line break, to the end of the first line
             {"Home", reason, 0, ""},
             {"End", reason, 8, ""},
             {"Delete", "Zu teuerzu sp\u00e4t", 8, "change 8,1 ''"},
             {"Return", reason, 9, "change 8,0 '\n'"},
             {"End", reason, 16, ""},
             {"Backspace", "Zu teuer\nzu sp\u00e4", 15, "change 15,1 ''"},
             {"paste t\nund so", reason + "\nund so", 23, "change 15,0 't\nund so'"},  // its breaks kept
             {"Home", reason + "\nund so", 17, ""},
             {"Right", reason + "\nund so", 18, ""},
         }) {
        press(*window, step.key);
        EXPECT_EQ(box->text(), step.text) << step.key;
        EXPECT_EQ(box->caretPosition(), step.caret) << step.key;
        EXPECT_EQ(changeSince(delegate->events, seen), step.change) << step.key;
    }

    // A line the box wraps: End stops before the space it wraps at (the offset after that space
    // shows at the start of the next line), and Home there stays on the next line.
    const std::string wrapping = "Wir kommen spaeter wieder vorbei";
    box->setText(wrapping);
    box->setFrame({20, 300, 120, 120});
    press(*window, "Home");
    ASSERT_NE(box->caretPosition(), 0u) << "the last line starts within the text: it wraps";
    const size_t lastLine = box->caretPosition();
    EXPECT_EQ(wrapping[lastLine - 1], ' ');
    for (int i = 0; i < 40; ++i) press(*window, "Left");
    press(*window, "End");
    const size_t firstEnd = box->caretPosition();
    EXPECT_EQ(wrapping[firstEnd], ' ') << "before the space the first line wraps at";
    press(*window, "Right");
    press(*window, "Home");
    EXPECT_EQ(box->caretPosition(), firstEnd + 1) << "already at the start of the second line";
}

/// Texts whose characters a person sees are made of several code points, and keys over them.
struct ClusterCase {
    std::string what;
    std::string text;
    /// Only the text view holds it (the field turns line breaks into spaces).
    bool boxOnly = false;
    /// From the caret after the last character.
    std::vector<EditingStep> steps;
};

const std::vector<ClusterCase>& clusterCases() {
    const std::string acute = "e\u0301";               // e and a combining acute: one letter, two units
    const std::string thumb = "\U0001F44D\U0001F3FD";  // a thumb with a skin tone: four units
    const std::string de = "\U0001F1E9\U0001F1EA";     // the flag of two regional letters: four units
    const std::string fr = "\U0001F1EB\U0001F1F7";     // another flag
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // joined: eight units
    const std::string ki = "\u0915\u093F";  // a Devanagari letter and its vowel sign: one character
    static const std::vector<ClusterCase> cases{
        {"a combining accent",
         "Jos" + acute,
         false,
         {{"Left", "Jos" + acute, 3, ""},
          {"type i", "Josi" + acute, 4, "change 3,0 'i'"},  // before the letter, never between it and its accent
          {"Right", "Josi" + acute, 6, ""},
          {"Left", "Josi" + acute, 4, ""},
          {"Backspace", "Jos" + acute, 3, "change 3,1 ''"},
          {"Delete", "Jos", 3, "change 3,2 ''"},
          {"type e", "Jose", 4, "change 3,0 'e'"},
          {"type \u0301", "Jos" + acute, 5, "change 4,0 '\u0301'"},  // the accent joins the letter
          {"Backspace", "Jos", 3, "change 3,2 ''"}}},
        {"an emoji with a skin tone",
         "ok" + thumb,
         false,
         {{"Left", "ok" + thumb, 2, ""},
          {"Backspace", "o" + thumb, 1, "change 1,1 ''"},  // never a lone skin tone left
          {"Right", "o" + thumb, 5, ""},
          {"type !", "o" + thumb + "!", 6, "change 5,0 '!'"},
          {"Left", "o" + thumb + "!", 5, ""},
          {"Backspace", "o!", 1, "change 1,4 ''"},
          {"paste " + thumb, "o" + thumb + "!", 5, "change 1,0 '" + thumb + "'"},
          {"Left", "o" + thumb + "!", 1, ""},
          {"Delete", "o!", 1, "change 1,4 ''"}}},
        {"flags",
         de + fr,
         false,
         {{"Left", de + fr, 4, ""},
          {"Left", de + fr, 0, ""},
          {"Right", de + fr, 4, ""},
          {"Delete", de, 4, "change 4,4 ''"},
          {"paste " + fr, de + fr, 8, "change 4,0 '" + fr + "'"},
          {"Backspace", de, 4, "change 4,4 ''"},
          {"Backspace", "", 0, "change 0,4 ''"}}},
        {"an emoji of people a joiner binds",
         "a" + family + "b",
         false,
         {{"Left", "a" + family + "b", 9, ""},
          {"Left", "a" + family + "b", 1, ""},
          {"Right", "a" + family + "b", 9, ""},
          {"type c", "a" + family + "cb", 10, "change 9,0 'c'"},
          {"Left", "a" + family + "cb", 9, ""},
          {"Backspace", "acb", 1, "change 1,8 ''"},
          {"paste " + family, "a" + family + "cb", 9, "change 1,0 '" + family + "'"},
          {"Left", "a" + family + "cb", 1, ""},
          {"Delete", "acb", 1, "change 1,8 ''"}}},
        {"a letter with a vowel sign, whose Backspace takes the sign alone",
         ki,
         false,
         {{"Left", ki, 0, ""},
          {"Right", ki, 2, ""},
          {"Backspace", "\u0915", 1, "change 1,1 ''"},
          {"type \u093F", ki, 2, "change 1,0 '\u093F'"},
          {"Left", ki, 0, ""},
          {"Delete", "", 0, "change 0,2 ''"}}},
        {"a CR LF line break",
         "ab\r\ncd",
         true,
         {{"Home", "ab\r\ncd", 4, ""},
          {"Left", "ab\r\ncd", 2, ""},
          {"Right", "ab\r\ncd", 4, ""},
          {"Backspace", "abcd", 2, "change 2,2 ''"},  // never a lone CR left
          {"paste \r\n", "ab\r\ncd", 4, "change 2,0 '\r\n'"},
          {"Left", "ab\r\ncd", 2, ""},
          {"End", "ab\r\ncd", 2, ""},
          {"Delete", "abcd", 2, "change 2,2 ''"}}},
    };
    return cases;
}

TEST_F(TextInputTest, KeysMoveAndDeleteByTheCharactersAPersonSeesInAFieldAndAReasonBox) {
    for (const ClusterCase& c : clusterCases()) {
        for (const bool inBox : {false, true}) {
            if (c.boxOnly && !inBox) continue;
            SCOPED_TRACE(c.what + (inBox ? " in the box" : " in the field"));
            std::shared_ptr<View> input;
            std::function<std::string()> text;
            std::function<size_t()> caret;
            std::vector<std::string>* events = nullptr;
            auto fieldDelegate = std::make_shared<FieldDelegate>();
            auto boxDelegate = std::make_shared<BoxDelegate>();
            if (inBox) {
                auto box = std::make_shared<TextView>(Rect(20, 300, 335, 120));
                container->addSubview(box);
                box->delegate = boxDelegate;
                box->setText(c.text);
                ASSERT_TRUE(box->becomeFirstResponder());
                input = box;
                text = [box] { return box->text(); };
                caret = [box] { return box->caretPosition(); };
                events = &boxDelegate->events;
            } else {
                auto field = addField(*container, {20, 200, 335, 40});
                field->delegate = fieldDelegate;
                field->setText(c.text);
                ASSERT_TRUE(field->becomeFirstResponder());
                input = field;
                text = [field] { return field->text(); };
                caret = [field] { return field->caretPosition(); };
                events = &fieldDelegate->events;
            }
            EXPECT_EQ(caret(), utf16Length(c.text));
            size_t seen = events->size();
            for (const EditingStep& step : c.steps) {
                press(*window, step.key);
                EXPECT_EQ(text(), step.text) << step.key;
                EXPECT_EQ(caret(), step.caret) << step.key;
                EXPECT_EQ(changeSince(*events, seen), step.change) << step.key;
            }
            input->removeFromSuperview();
        }
    }
}

TEST_F(TextInputTest, PastingIntoAFieldTurnsEachTabAndLineBreakIntoASpace) {
    auto field = addField(*container, {20, 200, 335, 40});
    auto delegate = std::make_shared<FieldDelegate>();
    field->delegate = delegate;
    struct Paste {
        std::string pasted;
        std::string inserted;
    };
    for (const Paste& p : {Paste{"a\tb", "a b"}, Paste{"a\nb", "a b"}, Paste{"a\rb", "a b"}, Paste{"a\r\nb", "a b"},
                           Paste{"a\u2028b", "a b"}, Paste{"a\u2029b", "a b"}, Paste{"\r\n\r\nx\n\t", "  x  "},
                           Paste{"\u00e9\u2028\U0001F600", "\u00e9 \U0001F600"}}) {
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        const size_t seen = delegate->events.size();
        ASSERT_TRUE(UiTestDriver::paste(*window, p.pasted));
        EXPECT_EQ(field->text(), p.inserted) << p.pasted;
        ASSERT_EQ(delegate->events.size(), seen + 1) << "one change: " << p.pasted;
        EXPECT_EQ(delegate->events.back(), "change 0,0 '" + p.inserted + "'");
        field->resignFirstResponder();
    }
}

// A guard: a click has put the caret at the bounds of what is shown (Pango's clusters) since
// clicks place it; it must go on doing so now that the keys move by the same bounds.
TEST_F(TextInputTest, AClickInsideAJoinedCharacterPutsTheCaretAtOneOfItsEnds) {
    const Rect frame{20, 200, 335, 40};
    auto field = addField(*container, frame);
    const std::string before = "Jos";
    const std::string letter = "e\u0301";
    field->setText(before + letter + "!");
    const TextStyle style{field->font};
    const double start = TextLayout(AttributedString(before), style, 0).size().width;
    const double end = TextLayout(AttributedString(before + letter), style, 0).size().width;
    ASSERT_GT(end - start, 4) << "the accented letter takes room";
    for (double x = start + 1; x < end - 1; x += 1) {
        ASSERT_TRUE(UiTestDriver::tapAt(*window, {frame.minX() + x, frame.midY()}));
        EXPECT_TRUE(field->caretPosition() == 3 || field->caretPosition() == 5)
            << "at " << x << ": " << field->caretPosition();
    }
}

TEST_F(TextInputTest, AClickPutsTheCaretAtTheNearestCharacterBoundaryOfWhatIsShown) {
    const Rect frame{20, 200, 335, 40};
    auto field = addField(*container, frame);
    field->setText("Hauptstrasse");
    const double haupt = TextLayout(AttributedString("Haupt"), {field->font}, 0).size().width;
    const double y = frame.midY();
    struct Click {
        double x;
        size_t caret;
    };
    // The first click focuses the field and places the caret too.
    for (Click click :
         {Click{frame.minX() + haupt - 1.5, 5}, Click{frame.minX() + 1, 0}, Click{frame.maxX() - 5, 12}}) {
        ASSERT_TRUE(UiTestDriver::tapAt(*window, {click.x, y}));
        EXPECT_TRUE(field->isEditing());
        EXPECT_EQ(field->caretPosition(), click.caret) << click.x;
    }

    // In a field slid to show the end of a long text, the click lands on what is shown there,
    // not on the hidden start.
    const Rect narrow{20, 300, 150, 40};
    auto longer = addField(*container, narrow);
    longer->setText("Hauptstrasse 117 Hinterhaus links");
    ASSERT_TRUE(longer->becomeFirstResponder());
    ASSERT_TRUE(UiTestDriver::tapAt(*window, {narrow.minX() + 1, narrow.midY()}));
    EXPECT_GT(longer->caretPosition(), 10u);
    EXPECT_LT(longer->caretPosition(), 33u);

    // In a text view: beside the end of the first line, before its line break; at the start of
    // the second.
    const Rect boxFrame{20, 400, 335, 120};
    auto box = std::make_shared<TextView>(boxFrame);
    container->addSubview(box);
    box->setText("Zu teuer\nzu sp\u00e4t");
    const double lineHeight = TextLayout(AttributedString("Zu"), {box->font}, 0).size().height;
    const double firstLine = boxFrame.minY() + box->textContainerInset.top + lineHeight / 2;
    ASSERT_TRUE(UiTestDriver::tapAt(*window, {boxFrame.maxX() - 10, firstLine}));
    EXPECT_TRUE(box->isFirstResponder());
    EXPECT_EQ(box->caretPosition(), 8u);
    ASSERT_TRUE(UiTestDriver::tapAt(*window, {boxFrame.minX() + 1, firstLine + lineHeight}));
    EXPECT_EQ(box->caretPosition(), 9u);
}

TEST_F(TextInputTest, TheCaretStaysInSightOfALongNameAndOfALongReason) {
    const auto profile = Screen::main().profile();
    const Rect frame{20, 200, 150, 40};
    auto field = addField(*container, frame);
    ASSERT_TRUE(UiTestDriver::type(field, "Maximiliane Friederike von Hohenzollern-Sigmaringen"));
    press(*window, "Home");
    Columns seen = shownIn(frame);
    ASSERT_TRUE(seen.caretLeft);
    EXPECT_LE(*seen.caretLeft, frame.minX() + 1) << "the caret at the field's start";
    EXPECT_TRUE(shownIn({frame.minX(), frame.minY(), 8, frame.height()}).textRight) << "the first letter in sight";
    EXPECT_FALSE(shownIn({0, frame.minY(), frame.minX(), frame.height()}).textRight) << "nothing left of the field";
    test::writeGalleryPicture(*window, "text_inputs", "long-name-after-home", profile);

    // Back at the end, a few characters to the left the caret moves and the text stays put.
    press(*window, "End");
    for (int i = 0; i < 4; ++i) press(*window, "Left");
    seen = shownIn(frame);
    ASSERT_TRUE(seen.caretLeft);
    EXPECT_LT(*seen.caretLeft, frame.maxX() - 10);
    EXPECT_GE(*seen.textRight, frame.maxX() - 12) << "the end of the text still shows";

    // A reason of many lines in a box three lines high: the caret and the text it stands in stay
    // in the box wherever the caret goes, and nothing is drawn outside it.
    const Rect boxFrame{20, 300, 335, 80};
    auto box = std::make_shared<TextView>(boxFrame);
    container->addSubview(box);
    ASSERT_TRUE(UiTestDriver::type(box, "Ich habe meinen Ausweis nicht dabei."));
    for (int line = 0; line < 8; ++line) {
        press(*window, "Return");
        press(*window, "type Zeile " + std::to_string(line + 2) + " der Begruendung");
    }
    const auto inBox = [&](const std::string& where) {
        const Columns caret = shownIn(boxFrame);
        ASSERT_TRUE(caret.caretTop) << where;
        EXPECT_GE(*caret.caretTop, boxFrame.minY()) << where;
        EXPECT_LE(*caret.caretBottom, boxFrame.maxY()) << where;
        EXPECT_TRUE(shownIn({boxFrame.minX(), *caret.caretTop, boxFrame.width(), *caret.caretBottom - *caret.caretTop})
                        .textRight)
            << where << ": the caret's line of text shows beside it";
        EXPECT_FALSE(shownIn({boxFrame.minX(), boxFrame.minY() - 60, boxFrame.width(), 60}).textRight) << where;
        EXPECT_FALSE(shownIn({boxFrame.minX(), boxFrame.maxY(), boxFrame.width(), 60}).textRight) << where;
    };
    inBox("typing at the end");
    test::writeGalleryPicture(*window, "text_inputs", "long-reason-at-its-end", profile);
    for (size_t i = 0; i < 300; ++i) press(*window, "Left");
    ASSERT_EQ(box->caretPosition(), 0u);
    inBox("at the start");
    press(*window, "type Heute: ");
    EXPECT_EQ(box->text().rfind("Heute: Ich habe", 0), 0u);
    inBox("typing at the start");
}

}  // namespace
}  // namespace kavri::platform
