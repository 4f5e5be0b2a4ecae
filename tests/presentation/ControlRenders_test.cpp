/*
 * Renders each control family in its states onto one tall white sheet and writes it as a PNG for
 * visual inspection. Each test stacks views with add, which places them in a column and grows the
 * sheet to fit, then calls write once at the end. The style is reset first so the colours come
 * from the default theme. The only automatic checks are that the PNG was written and is larger
 * than 1000 bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ManualClockFixture.hpp"
#include "platform/ui/Renderer.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/components/CountdownView.hpp"
#include "presentation/components/KavriCheckBox.hpp"
#include "presentation/components/KavriErrorMessageView.hpp"
#include "presentation/components/KavriGhostButton.hpp"
#include "presentation/components/KavriLottieButton.hpp"
#include "presentation/components/KavriPrimaryButton.hpp"
#include "presentation/components/KavriSearchField.hpp"
#include "presentation/components/KavriSecondButton.hpp"
#include "presentation/components/RecordButtonView.hpp"
#include "presentation/components/ToggleButton.hpp"

namespace kavri {
namespace {

/// Draws one picture per control family into theme-renders/ below the test's working folder
/// (the build folder), for a person to look at. The checks only make sure something was drawn.
class ControlRendersTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The style is shared state, so it is reset to keep one test's theme changes out of
        // another's picture.
        KavriStyle::reset();
        // create_directories does nothing if the folder already exists, so repeated runs reuse it.
        std::filesystem::create_directories(folder);
        // The sheet starts with zero height, and add extends it with each view.
        sheet = std::make_shared<platform::View>(platform::Rect{0, 0, 360, 0});
        sheet->setBackgroundColor(platform::Color::white(0.93));
    }

    /// Adds a view below the previous one.
    template <typename V>
    std::shared_ptr<V> add(std::shared_ptr<V> view, double height) {
        auto frame = view->frame();
        // Views keep their own width if they have one, otherwise they get 320; x is always 20. For
        // example, the first 50-point view goes at y 16, and next becomes 16 + 50 + 16 = 82.
        view->setFrame({20, next, frame.width() > 0 ? frame.width() : 320, height});
        sheet->addSubview(view);
        next += height + 16;
        // The sheet is resized after each add so its height always covers every view plus the
        // bottom gap.
        sheet->setFrame({0, 0, 360, next});
        return view;
    }

    void write(const std::string& name) {
        const auto path = folder / (name + ".png");
        // Draws at scale 2, so the 360-point sheet becomes 720 pixels wide; the assertion stops
        // the test if writing fails.
        ASSERT_TRUE(platform::Renderer::writePng(*sheet, 2, path.string()));
        // A file over 1000 bytes is taken as evidence that something was drawn, not just an empty
        // header.
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }

    const std::filesystem::path folder = std::filesystem::current_path() / "theme-renders";
    std::shared_ptr<platform::View> sheet;
    // The top margin and the gap between views are both 16 points.
    double next = 16;
};

TEST_F(ControlRendersTest, Buttons) {
    // Three passes, for normal, highlighted and disabled, each adding one of every button kind, so
    // nine rows in all.
    for (int state = 0; state < 3; ++state) {
        auto primary = add(std::make_shared<KavriPrimaryButton>(platform::Rect{0, 0, 320, 50}), 50);
        auto ghost = add(std::make_shared<KavriGhostButton>(platform::Rect{0, 0, 320, 50}), 50);
        auto second = add(std::make_shared<KavriSecondButton>(platform::Rect{0, 0, 320, 50}), 50);
        const char* titles[] = {"Continue", "Pressed", "Disabled"};
        // The three buttons are used through the shared Button base, so a single loop can set
        // title and state on each.
        for (platform::Button* button :
             {static_cast<platform::Button*>(primary.get()), static_cast<platform::Button*>(ghost.get()),
              static_cast<platform::Button*>(second.get())}) {
            // The title names the state drawn in that row.
            button->setTitle(titles[state]);
            if (state == 1) button->setHighlighted(true);
            if (state == 2) button->setEnabled(false);
        }
    }
    write("buttons");
}

TEST_F(ControlRendersTest, CheckBoxesAndToggles) {
    for (auto state :
         {KavriCheckBox::State::unselected, KavriCheckBox::State::selected, KavriCheckBox::State::disabled}) {
        // Check boxes are built with the create factory rather than make_shared.
        auto box = add(KavriCheckBox::create({0, 0, 28, 28}), 28);
        box->setState(state);
    }
    for (bool on : {true, false}) {
        // One toggle is drawn on and one off, both with the same icon and three style colours.
        auto toggle = add(std::make_shared<ToggleButton>(platform::Rect{0, 0, 40, 40}), 40);
        toggle->addIcon("KAVRI_Confirmation", KavriStyle::color(KavriStyle::Color::Primary),
                        KavriStyle::color(KavriStyle::Color::Gray1), KavriStyle::color(KavriStyle::Color::Gray3));
        toggle->setToggleState(on);
    }
    write("checkboxes-and-toggles");
}

TEST_F(ControlRendersTest, SearchFieldAndErrorMessages) {
    auto field = add(std::make_shared<KavriSearchField>(platform::Rect{0, 0, 320, 40}), 40);
    field->setText("Germany");
    auto active = add(std::make_shared<KavriSearchField>(platform::Rect{0, 0, 320, 40}), 40);
    // The second field is drawn in the disabled state, next to the first field holding text.
    active->setState(KavriSearchField::State::disabled);
    // The first message view is left in its default state, for comparison with the warning below
    // it.
    add(std::make_shared<KavriErrorMessageView>(platform::Rect{0, 0, 320, 50}), 50);
    auto warning = add(std::make_shared<KavriErrorMessageView>(platform::Rect{0, 0, 320, 50}), 50);
    warning->setState(KavriErrorMessageView::State::warning);
    write("search-and-messages");
}

TEST_F(ControlRendersTest, CountdownAndRecordButton) {
    add(std::make_shared<CountdownView>(platform::Rect{0, 0, 100, 100}), 100);
    auto half = add(std::make_shared<CountdownView>(platform::Rect{0, 0, 100, 100}), 100);
    // The first countdown stays at its initial value and the second is set to 12, so both looks
    // appear.
    half->setCurrentValue(12);
    auto record = add(std::make_shared<RecordButtonView>(platform::Rect{0, 0, 60, 60}), 60);
    // Sets a dark background behind the record button.
    record->setBackgroundColor(platform::Color::white(0.2));
    write("countdown-and-record");
}

TEST_F(ControlRendersTest, AnimatedButtons) {
    // Four animation sources times three states gives twelve 64-point placeholders.
    for (const char* source : {"close_X_btn", "take_selfie_btn", "retake_photo_btn", "flashlight_icon"}) {
        for (int state = 0; state < 3; ++state) {
            auto placeholder = add(std::make_shared<platform::View>(platform::Rect{0, 0, 64, 64}), 64);
            // createAtView builds the animated button on the given placeholder view.
            auto button = KavriLottieButton::createAtView(placeholder, source, nullptr, std::nullopt);
            if (state == 1) button->setHighlighted(true);
            if (state == 2) button->setEnabled(false);
        }
    }
    write("animated-buttons");
}

}  // namespace
}  // namespace kavri
