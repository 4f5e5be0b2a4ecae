/*
 * Tests checkLayout on view trees built under a 320 × 568 root view with a fixed safe area. Each
 * case builds its views, runs the check and compares the fault kinds found, in order, with the
 * expected list. On a mismatch the failure shows every fault's description. A second test checks
 * one fault in detail: its view path, its frame and its limit in screen coordinates, and its
 * description text.
 */
#include "LayoutCheck.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kavri::layout_check {
namespace {

using platform::Rect;
using Kind = LayoutFault::Kind;

// A 320 x 568 screen with a 20 point status bar and a 34 point home indicator.
constexpr Rect kScreen{0, 0, 320, 568};
// Starts below the 20 point status bar and ends at 534, leaving the 34 point home indicator below.
constexpr Rect kSafeArea{0, 20, 320, 514};

std::shared_ptr<platform::Button> button(const Rect& frame) {
    return std::make_shared<platform::Button>(frame);
}

// Passing 0 for lines gives the wrapping labels in the cases.
std::shared_ptr<platform::Label> label(const Rect& frame, const std::string& text, int lines = 1) {
    auto made = std::make_shared<platform::Label>(frame);
    made->setFont(platform::Font::systemFont(17));
    made->setNumberOfLines(lines);
    made->setText(text);
    return made;
}

// A label just large enough for its text on one line.
std::shared_ptr<platform::Label> fittedLabel(double x, double y, const std::string& text) {
    // Starts with a zero-size frame and lets sizeToFit size it to its one-line text.
    auto made = label({x, y, 0, 0}, text);
    made->sizeToFit();
    return made;
}

struct Case {
    const char* name;
    std::function<void(platform::View& root)> build;
    std::vector<Kind> expected;
};

TEST(LayoutCheckTest, FindsWhatAPersonWouldSeeWrong) {
    const std::string sentence = "Place the front of your document in the frame and hold it still.";
    const std::vector<Case> cases{
        {"a button and a fitted label inside the safe area",
         [](platform::View& root) {
             // Spans 20 to 120 across and 100 to 144 down, inside the safe area.
             root.addSubview(button({20, 100, 100, 44}));
             root.addSubview(fittedLabel(20, 200, "Continue"));
         },
         {}},
        {"a button half outside its card",
         [](platform::View& root) {
             auto card = std::make_shared<platform::View>(Rect{20, 300, 280, 100});
             // The frame is relative to the card, so it ends at x = 300 in a card 280 wide and
             // sticks out by 20.
             card->addSubview(button({200, 60, 100, 44}));
             root.addSubview(card);
         },
         {Kind::outsideContainer}},
        {"a button under the status bar",
         [](platform::View& root) {
             // Starts at y = 5, above the safe area's top at 20.
             root.addSubview(button({20, 5, 44, 44}));
         },
         {Kind::outsideSafeArea}},
        {"a label under the home indicator",
         [](platform::View& root) { root.addSubview(fittedLabel(20, 540, "Finish")); },
         {Kind::outsideSafeArea}},
        {"a one-line label narrower than its text",
         [&](platform::View& root) {
             // At 17 points the sentence is far wider than 120 points on one line.
             root.addSubview(label({20, 100, 120, 30}, sentence));
         },
         {Kind::textClipped}},
        {"a wrapping label too short for its lines",
         [&](platform::View& root) {
             // Twenty-two points holds about one line, but the sentence wraps to several lines at
             // 200 points wide.
             root.addSubview(label({20, 100, 200, 22}, sentence, 0));
         },
         {Kind::textClipped}},
        {"a two-line label whose text needs more lines",
         [&](platform::View& root) {
             // The tall frame does not help, because the text needs more than the two lines
             // allowed.
             root.addSubview(label({20, 100, 200, 200}, sentence, 2));
         },
         {Kind::textClipped}},
        {"a wrapping label tall enough for its lines",
         [&](platform::View& root) {
             root.addSubview(label({20, 100, 280, 200}, sentence, 0));
         },
         {}},
        {"hidden and transparent views are not seen",
         [&](platform::View& root) {
             // At y = 0 this button would be outside the safe area, and the faded label is
             // narrower than its text. Neither may be reported.
             auto hidden = button({20, 0, 44, 44});
             hidden->setHidden(true);
             root.addSubview(hidden);
             auto faded = label({20, 100, 40, 20}, sentence);
             faded->setAlpha(0);
             root.addSubview(faded);
         },
         {}},
        {"a view that lies off the screen is not seen",
         [](platform::View& root) {
             // Starts at y = 600, below the 568 point screen.
             root.addSubview(button({20, 600, 44, 44}));
         },
         {}},
        {"scrolling content: rows out of view and rows under the home indicator",
         [](platform::View& root) {
             auto list = std::make_shared<platform::ScrollView>(Rect{0, 100, 320, 468});
             list->setContentSize({320, 1000});
             // In screen terms this row spans 540 to 584, under the home indicator, yet no fault
             // is expected. Rows in scrolling content are not held to the safe area or to the
             // visible part.
             list->addSubview(button({20, 440, 280, 44}));  // reaches under the home indicator
             list->addSubview(button({20, 800, 280, 44}));  // below the visible part
             root.addSubview(list);
         },
         {}},
        {"a control in scrolling content outside the content",
         [](platform::View& root) {
             auto list = std::make_shared<platform::ScrollView>(Rect{0, 100, 320, 400});
             list->setContentSize({320, 1000});
             // Ends at x = 360, past the content's 320 point width, so the content counts as its
             // container.
             list->addSubview(button({280, 40, 80, 44}));  // sticks out to the right of the content
             root.addSubview(list);
         },
         {Kind::outsideContainer}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto root = std::make_shared<platform::View>(kScreen);
        each.build(*root);
        std::vector<Kind> kinds;
        std::string found;
        // Collects the kinds for the comparison and the descriptions for the failure message.
        for (const auto& fault : checkLayout(*root, kSafeArea)) {
            kinds.push_back(fault.kind);
            found += fault.describe() + "\n";
        }
        EXPECT_EQ(kinds, each.expected) << found;
    }
}

TEST(LayoutCheckTest, DescribesTheViewByItsPathAndFrames) {
    auto root = std::make_shared<platform::View>(kScreen);
    auto card = std::make_shared<platform::View>(Rect{20, 300, 200, 100});
    // Relative to the card, so in the screen it sits at (180, 360) and ends at 260, past the
    // card's right edge at 220.
    auto close = button({160, 60, 80, 44});
    close->accessibilityIdentifier = "card.close";
    // A plain first subview, so the button's index in the path is 1.
    card->addSubview(std::make_shared<platform::View>(Rect{0, 0, 10, 10}));
    card->addSubview(close);
    root->addSubview(card);

    const auto faults = checkLayout(*root, kSafeArea);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].viewPath, "View[0] > View[0] > Button[1]#card.close");
    EXPECT_EQ(faults[0].frame, (Rect{180, 360, 80, 44}));
    EXPECT_EQ(faults[0].limit, (Rect{20, 300, 200, 100}));
    EXPECT_EQ(faults[0].describe(),
              "control outside its container: View[0] > View[0] > Button[1]#card.close at (180, 360, 80 x 44), "
              "container (20, 300, 200 x 100)");
}

}  // namespace
}  // namespace kavri::layout_check
