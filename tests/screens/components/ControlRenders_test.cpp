/*
 * Renders each control family onto a light grey sheet, writes the picture as a PNG and checks
 * pixel colours in it. `SetUp` resets the style and starts an empty sheet. `add` stacks each view
 * below the previous one and grows the sheet to fit. `write` renders the sheet at `scale` and
 * keeps the picture. `at` and `shows` then map points in a view's own coordinates through the
 * sheet into picture pixels. Every probe needs `write` to have run first, because `picture` is
 * null until then, so each test adds all its views, writes, and only then probes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ManualClockFixture.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/components/CountdownView.hpp"
#include "screens/components/KavriCheckBox.hpp"
#include "screens/components/KavriErrorMessageView.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/components/KavriSearchField.hpp"
#include "screens/components/KavriSecondButton.hpp"
#include "screens/components/RecordButtonView.hpp"
#include "screens/components/ToggleButton.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using Role = KavriStyle::Color;

/// `top` drawn over the opaque `bottom`.
platform::Color over(const platform::Color& top, const platform::Color& bottom) {
    // Source-over blend with the bottom colour taken as opaque: each channel is top × alpha +
    // bottom × (1 − alpha). For example, white at 0.8 over the 0.93 sheet gives 0.8 + 0.186 =
    // 0.986 per channel. Only the three mixed channels are passed on, and the bottom's alpha is
    // ignored.
    auto mix = [&](double a, double b) { return a * top.alpha + b * (1 - top.alpha); };
    return platform::Color::rgba(mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue));
}

bool near(const platform::Color& a, const platform::Color& b) {
    // About three 8-bit steps per channel, alpha included, which absorbs rounding from blending
    // and from storing the picture as bytes.
    constexpr double tolerance = 3.0 / 255;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

std::string describe(const platform::Color& c) {
    std::ostringstream out;
    // Channels are printed scaled to 0–255 and rounded, so the sheet's 0.93 reads as 237.
    out << "rgba(" << std::lround(c.red * 255) << ", " << std::lround(c.green * 255) << ", "
        << std::lround(c.blue * 255) << ", " << std::lround(c.alpha * 255) << ")";
    return out.str();
}

/// Draws one picture per control family into theme-renders/ below the test's working folder
/// (the build folder), for a person to look at, and probes the drawn pixels: fills, borders,
/// text and icon colours of each control in each of its states.
class ControlRendersTest : public test::ManualClockTest {
protected:
    // Two pixels per point. Every probe multiplies its sheet coordinates by this factor.
    static constexpr double scale = 2;
    // Also the expected fill wherever a control draws no background of its own, and the base that
    // translucent pressed colours are blended over.
    const platform::Color sheetColor = platform::Color::white(0.93);

    void SetUp() override {
        ManualClockTest::SetUp();
        // Resets the palette so colours changed by other tests, such as `setColor` in the Lottie
        // button tests, do not leak into the expected values.
        KavriStyle::reset();
        std::filesystem::create_directories(folder);
        // Starts zero points high. Each `add` grows it.
        sheet = std::make_shared<platform::View>(platform::Rect{0, 0, 360, 0});
        sheet->setBackgroundColor(sheetColor);
    }

    /// Adds a view below the previous one.
    template <typename V>
    std::shared_ptr<V> add(std::shared_ptr<V> view, double height) {
        auto frame = view->frame();
        // Every view sits 20 points from the left and keeps its own width when it has one, or gets
        // 320 otherwise. A 28-point check box stays 28 wide.
        view->setFrame({20, next, frame.width() > 0 ? frame.width() : 320, height});
        sheet->addSubview(view);
        // A 16-point gap follows each view. The first view sits at y 16, and a 50-point view moves
        // `next` to 82.
        next += height + 16;
        // Growing the sheet to `next` leaves the same 16-point margin below the last view.
        sheet->setFrame({0, 0, 360, next});
        return view;
    }

    /// Renders the sheet, keeps the picture for the probes and writes it out.
    void write(const std::string& name) {
        // The probes below read this picture, so it must be rendered after all views are added and
        // before any `at` or `shows` call.
        picture = platform::Renderer::render(*sheet, scale);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->writePng((folder / (name + ".png")).string()));
    }

    /// The colour drawn at a point of `view` (in the view's own coordinates).
    platform::Color at(const platform::View& view, double x, double y) const {
        const auto origin = view.convertPoint({x, y}, sheet.get());
        // Truncation picks the pixel. A probe at 0.75 points maps to 1.5 and so to pixel 1, the
        // second pixel row or column.
        return picture->pixel(int(origin.x * scale), int(origin.y * scale));
    }

    /// Whether any pixel inside `rect` of `view` shows `color`: anti-aliased text and icons
    /// show their own colour only in the pixels they cover whole.
    bool shows(const platform::View& view, const platform::Rect& rect, const platform::Color& color) const {
        const auto topLeft = view.convertPoint(rect.origin, sheet.get());
        // Scans the rectangle in picture pixels, row by row, and returns on the first near match.
        // An empty rectangle scans nothing and yields false.
        for (int y = int(topLeft.y * scale); y < int((topLeft.y + rect.height()) * scale); ++y) {
            for (int x = int(topLeft.x * scale); x < int((topLeft.x + rect.width()) * scale); ++x) {
                if (near(picture->pixel(x, y), color)) return true;
            }
        }
        return false;
    }
    bool shows(const platform::View& view, const platform::Color& color) const {
        return shows(view, view.bounds(), color);
    }

    void expectColor(const platform::Color& actual, const platform::Color& expected, const std::string& what) const {
        EXPECT_TRUE(near(actual, expected))
            << what << ": drawn " << describe(actual) << ", expected " << describe(expected);
    }

    // Taken from the working folder when the fixture is built.
    const std::filesystem::path folder = std::filesystem::current_path() / "theme-renders";
    std::shared_ptr<platform::View> sheet;
    std::shared_ptr<platform::Image> picture;
    // The top margin before the first view.
    double next = 16;
};

// Builds three rows of primary, ghost and second buttons, one row per look. Each `rows[look]`
// therefore holds the three buttons drawn in that look.
TEST_F(ControlRendersTest, ButtonsShowTheirFillBorderAndTitleColours) {
    enum Look { normal, pressed, disabled };
    // Indexed by `Look`, so each row's title names its look.
    const char* titles[] = {"Continue", "Pressed", "Disabled"};
    struct Row {
        std::shared_ptr<platform::Button> primary, ghost, second;
    };
    std::vector<Row> rows;
    for (int look : {normal, pressed, disabled}) {
        Row row{add(std::make_shared<KavriPrimaryButton>(platform::Rect{0, 0, 320, 50}), 50),
                add(std::make_shared<KavriGhostButton>(platform::Rect{0, 0, 320, 50}), 50),
                add(std::make_shared<KavriSecondButton>(platform::Rect{0, 0, 320, 50}), 50)};
        for (auto* button : {row.primary.get(), row.ghost.get(), row.second.get()}) {
            button->setTitle(titles[look]);
            // The pressed look comes from the highlighted flag, without any touch.
            if (look == pressed) button->setHighlighted(true);
            if (look == disabled) button->setEnabled(false);
        }
        rows.push_back(row);
    }
    write("buttons");

    const auto white = platform::Color::whiteColor();
    const auto black = platform::Color::black();
    const auto color = KavriStyle::color;
    struct Expected {
        platform::Color fill, border, title;
    };
    // Per look: primary, ghost (no fill of its own: the sheet shows through), second.
    const Expected primary[] = {
        {color(Role::Primary_Button), color(Role::Primary_Button), color(Role::Primary_Button_Text)},
        {over(color(Role::Primary_Button_Pressed).withAlphaComponent(0.8), sheetColor),
         over(color(Role::Primary_Button_Pressed).withAlphaComponent(0.8), sheetColor),
         color(Role::Primary_Button_Text)},
        {color(Role::Button_Disabled), color(Role::Button_Disabled), color(Role::Primary_Button_Text)}};
    // The ghost fill is always the sheet. When pressed, its border and title both become `Primary`
    // at 0.8 over the sheet.
    const Expected ghost[] = {{sheetColor, color(Role::Secondary_Button_Outline), color(Role::Secondary_Button_Text)},
                              {sheetColor, over(color(Role::Primary).withAlphaComponent(0.8), sheetColor),
                               over(color(Role::Primary).withAlphaComponent(0.8), sheetColor)},
                              {sheetColor, color(Role::Button_Disabled), color(Role::Button_Disabled)}};
    // The pressed title's expected colour is black at 0.8 blended over the pressed fill, which is
    // itself white at 0.8 over the sheet. The disabled title is black at 0.8 over the disabled
    // fill.
    const Expected second[] = {
        {white, white, black},
        {over(white.withAlphaComponent(0.8), sheetColor), over(white.withAlphaComponent(0.8), sheetColor),
         over(black.withAlphaComponent(0.8), over(white.withAlphaComponent(0.8), sheetColor))},
        {color(Role::Button_Disabled), color(Role::Button_Disabled),
         over(black.withAlphaComponent(0.8), color(Role::Button_Disabled))}};
    for (int look : {normal, pressed, disabled}) {
        // Pairs each button of the row with its expected colours, so one loop checks all nine
        // buttons.
        const std::tuple<const char*, const platform::Button*, const Expected*> buttons[] = {
            {"primary", rows[look].primary.get(), &primary[look]},
            {"ghost", rows[look].ghost.get(), &ghost[look]},
            {"second", rows[look].second.get(), &second[look]}};
        for (const auto& [kind, button, expected] : buttons) {
            const std::string what = std::string(titles[look]) + " " + kind + " button";
            // Inside the rounded end, clear of the border and the centred title.
            expectColor(at(*button, 30, 25), expected->fill, what + " fill");
            // The 1-point border covers the outermost two pixels at this scale.
            expectColor(at(*button, 160, 0.75), expected->border, what + " border");
            // The title label's frame is in the button's coordinates, which is the space `shows`
            // expects for its rectangle.
            EXPECT_TRUE(shows(*button, button->titleLabel()->frame(), expected->title))
                << what << " title in " << describe(expected->title);
        }
    }
}

// Three check boxes, one per state, then two toggles sharing one icon: the first is on and the
// second off.
TEST_F(ControlRendersTest, CheckBoxesAndTogglesShowTheirStateColours) {
    using State = KavriCheckBox::State;
    std::vector<std::shared_ptr<KavriCheckBox>> boxes;
    for (auto state : {State::unselected, State::selected, State::disabled}) {
        auto box = add(std::make_shared<KavriCheckBox>(platform::Rect{0, 0, 28, 28}), 28);
        box->setState(state);
        boxes.push_back(box);
    }
    std::vector<std::shared_ptr<ToggleButton>> toggles;
    for (bool on : {true, false}) {
        auto toggle = add(std::make_shared<ToggleButton>(platform::Rect{0, 0, 40, 40}), 40);
        // The toggle takes three colours. The probes below check only that the on toggle shows the
        // first and the off toggle the second.
        toggle->addIcon("KAVRI_Confirmation", KavriStyle::color(Role::Primary), KavriStyle::color(Role::Gray1),
                        KavriStyle::color(Role::Gray3));
        toggle->setToggleState(on);
        toggles.push_back(toggle);
    }
    write("checkboxes-and-toggles");

    const auto white = KavriStyle::color(Role::White);
    // Unselected: white box, primary border, nothing inside.
    expectColor(at(*boxes[0], 14, 14), white, "unselected inside");
    // At x 0.75 the probe lands on pixel 1, inside the border's two pixel columns.
    expectColor(at(*boxes[0], 0.75, 14), KavriStyle::color(Role::Primary), "unselected border");
    // Selected: filled, no border of another colour, a tick inside.
    const auto filled = KavriStyle::color(Role::CheckboxSelected);
    expectColor(at(*boxes[1], 0.75, 14), filled, "selected edge");
    expectColor(at(*boxes[1], 2, 2), filled, "selected margin");
    bool tickDrawn = false;
    // Half-point steps are single pixels at scale 2. Any pixel of the inner area that differs from
    // the fill counts as the tick, and both loops stop at the first one.
    for (double y = 5; y < 23 && !tickDrawn; y += 0.5) {
        for (double x = 5; x < 23 && !tickDrawn; x += 0.5) tickDrawn = !near(at(*boxes[1], x, y), filled);
    }
    EXPECT_TRUE(tickDrawn) << "the selected box shows its tick";
    // Disabled: white box, light grey border.
    expectColor(at(*boxes[2], 14, 14), white, "disabled inside");
    expectColor(at(*boxes[2], 0.75, 14), KavriStyle::color(Role::Gray2), "disabled border");

    // Toggles show the icon in the on colour or the off colour, never the other.
    EXPECT_TRUE(shows(*toggles[0], KavriStyle::color(Role::Primary)));
    // The negative checks make the two colours exclusive: a toggle drawing both icons would fail
    // here.
    EXPECT_FALSE(shows(*toggles[0], KavriStyle::color(Role::Gray1)));
    EXPECT_TRUE(shows(*toggles[1], KavriStyle::color(Role::Gray1)));
    EXPECT_FALSE(shows(*toggles[1], KavriStyle::color(Role::Primary)));
}

// A field with typed text and a disabled field, then an error strip (its default state) and a
// warning strip.
TEST_F(ControlRendersTest, SearchFieldsAndMessagesShowTheirLooks) {
    auto field = add(std::make_shared<KavriSearchField>(platform::Rect{0, 0, 320, 40}), 40);
    field->setText("Germany");
    auto disabled = add(std::make_shared<KavriSearchField>(platform::Rect{0, 0, 320, 40}), 40);
    disabled->setState(KavriSearchField::State::disabled);
    auto error = add(std::make_shared<KavriErrorMessageView>(platform::Rect{0, 0, 320, 50}), 50);
    auto warning = add(std::make_shared<KavriErrorMessageView>(platform::Rect{0, 0, 320, 50}), 50);
    warning->setState(KavriErrorMessageView::State::warning);
    write("search-and-messages");

    const auto color = KavriStyle::color;
    // Each field is paired with the role its underline and icon tint take: `Gray2` for normal and
    // `Gray3` for disabled.
    const std::pair<const KavriSearchField*, Role> fields[] = {{field.get(), Role::Gray2},
                                                               {disabled.get(), Role::Gray3}};
    for (const auto& [searchField, role] : fields) {
        // At y 39.5 the probe maps to pixel 79, the last pixel row of the 40-point field, where
        // the 1-point underline at y 39 lies.
        expectColor(at(*searchField, 160, 39.5), color(role), "underline");
        expectColor(at(*searchField, 160, 20), sheetColor, "no fill of its own");
        EXPECT_TRUE(shows(*searchField, searchField->icon()->frame(), color(role))) << "search icon tint";
    }
    EXPECT_TRUE(shows(*field, field->textField()->frame(), color(Role::Text))) << "typed text";

    // Each strip is paired with its background role: `Error` for the error state and `Primary` for
    // the warning state.
    const std::pair<const KavriErrorMessageView*, Role> strips[] = {{error.get(), Role::Error},
                                                                    {warning.get(), Role::Primary}};
    for (const auto& [strip, role] : strips) {
        // The point (5, 5) lies left of the icon, which starts at x 30, so only the background
        // shows there.
        expectColor(at(*strip, 5, 5), color(role), "strip background");
        EXPECT_TRUE(shows(*strip, strip->icon()->frame(), color(Role::White))) << "white icon";
        EXPECT_TRUE(shows(*strip, strip->message()->frame(), color(Role::White))) << "white message";
    }
}

// Picture only, with nothing probed: a full countdown, one set to 12, and a record button.
TEST_F(ControlRendersTest, CountdownAndRecordButton) {
    add(std::make_shared<CountdownView>(platform::Rect{0, 0, 100, 100}), 100);
    auto half = add(std::make_shared<CountdownView>(platform::Rect{0, 0, 100, 100}), 100);
    half->setCurrentValue(12);
    auto record = add(std::make_shared<RecordButtonView>(platform::Rect{0, 0, 60, 60}), 60);
    // Gives the white record button a darker backdrop than the sheet.
    record->setBackgroundColor(platform::Color::white(0.2));
    write("countdown-and-record");
}

// Each of the four animations is drawn in a normal, a pressed and a disabled button. Every button
// is placed over its own placeholder, and only the picture is written.
TEST_F(ControlRendersTest, AnimatedButtons) {
    for (const char* source : {"close_X_btn", "take_selfie_btn", "retake_photo_btn", "flashlight_icon"}) {
        for (int state = 0; state < 3; ++state) {
            auto placeholder = add(std::make_shared<platform::View>(platform::Rect{0, 0, 64, 64}), 64);
            auto button = KavriLottieButton::createAtView(placeholder, source, nullptr, std::nullopt);
            if (state == 1) button->setHighlighted(true);
            if (state == 2) button->setEnabled(false);
        }
    }
    write("animated-buttons");
}

}  // namespace
}  // namespace kavri
