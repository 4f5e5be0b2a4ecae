#include "platform/desktop/DesktopWindow.hpp"

#include <SDL.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "FlowScreenFixture.hpp"
#include "KeyboardNotifications.hpp"
#include "WindowCloseRoad.hpp"
#include "WindowGuide.hpp"
#include "XvfbDisplay.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/consent/KavriConsentViewController.hpp"
#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/popup/PopupViewController.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {
namespace {

using platform::DesktopWindow;
using platform::Point;
using platform::Rect;
using platform::View;
using platform::ViewController;

/// One X server for the whole program: a screen of 800 × 1700 pixels holds the tall profile's
/// 375 × 812 points at scale 2, not at its own scale 3.
XvfbDisplay& xvfb() {
    static XvfbDisplay display(800, 1700);
    return display;
}

/// Where the pointer rests while the window catches up with the hands (see settle()), in pixels of
/// the window: a corner with nothing to click.
constexpr int kSettledAt = 4;

/// While it lives, a run of clicks at one spot is not broken by a slow machine: SDL counts a press
/// as the next click of a run within ten seconds, not half of one.
struct LongDoubleClickTime {
    LongDoubleClickTime() { SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "10000"); }
    ~LongDoubleClickTime() { SDL_ResetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME); }
};

/// A button counting its taps in `taps`, at the same spot on every screen.
std::shared_ptr<platform::Button> countingButton(int& taps) {
    auto button = std::make_shared<platform::Button>(Rect(100, 300, 175, 60));
    button->addTarget(
        nullptr, [&taps](platform::Control&) { ++taps; }, platform::touchUpInside);
    return button;
}

/// A screen with one counting button.
std::shared_ptr<ViewController> buttonScreen(int& taps) {
    auto screen = std::make_shared<ViewController>();
    screen->view()->addSubview(countingButton(taps));
    return screen;
}

std::shared_ptr<platform::Button> buttonOf(ViewController& screen) {
    return std::dynamic_pointer_cast<platform::Button>(screen.view()->subviews().front());
}

/// What the button of `screen` does after counting a tap.
void onTap(ViewController& screen, std::function<void()> then) {
    buttonOf(screen)->addTarget(
        nullptr, [then = std::move(then)](platform::Control&) { then(); }, platform::touchUpInside);
}

/// The framework's screens on a key window of the tall profile, shown in a desktop window on the
/// test's own X server, and a person's hands on that server.
class DesktopWindowTest : public FlowScreenTest {
protected:
    void SetUp() override {
        FlowScreenTest::SetUp();
        ASSERT_TRUE(xvfb().running()) << "Xvfb did not start";
        hands = std::make_unique<XHands>(xvfb().name());
        ASSERT_TRUE(hands->ready()) << "no XTest on " << xvfb().name();
    }
    void TearDown() override {
        desktop.reset();
        hands.reset();
        FlowScreenTest::TearDown();
    }

    void openDesktop(DesktopWindow::Settings settings = {}) {
        std::string error;
        desktop = DesktopWindow::open(std::move(settings), error);
        ASSERT_TRUE(desktop) << error;
        ASSERT_NE(desktop->x11Window(), 0u);
        ASSERT_TRUE(framesUntil([&] { return desktop->presentedFrames() > 0; })) << "nothing drawn";
    }
    /// Runs display frames until `done`, for at most ten seconds of real time: the X server
    /// delivers what the hands did to the window's own connection on its own time.
    bool framesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            advance(platform::seconds(1.0 / 60));
            if (done()) return true;
        }
        return false;
    }
    /// Where the centre of `view` is in the window's pixels.
    std::pair<int, int> pixelOf(const View& view) const {
        const Point centre = view.convertPoint({view.bounds().midX(), view.bounds().midY()}, window.get());
        return {static_cast<int>(centre.x * desktop->scale()), static_cast<int>(centre.y * desktop->scale())};
    }
    void click(const View& view) {
        const auto [x, y] = pixelOf(view);
        hands->click(desktop->x11Window(), x, y);
    }
    /// Shows a screen with one button, counting its taps in `taps`.
    std::shared_ptr<platform::Button> showButton(int& taps) {
        auto screen = buttonScreen(taps);
        show(screen);
        return buttonOf(*screen);
    }
    /// Shows the identification screen with the finish screen slid up over it; its close button
    /// hands the result to `finalizeFinish`.
    std::shared_ptr<KavriFinishOverlay> showFinishScreen(std::function<void(bool)> finalizeFinish) {
        auto finish = std::make_shared<KavriFinishOverlay>(
            true,
            FinishSession{.token = [] { return std::string("TOKEN"); }, .finalizeFinish = std::move(finalizeFinish)});
        auto identification = std::make_shared<ViewController>();
        show(identification);
        identification->view()->addSubview(finish->createView(window->bounds()));
        finish->onShow(nullptr);
        advance(platform::seconds(1));  // slid up
        return finish;
    }
    /// Runs frames until the window has handled everything the hands did before: the pointer
    /// goes last to a spot of its own, which the window sees after what came before it.
    bool settle() {
        hands->moveTo(desktop->x11Window(), kSettledAt, kSettledAt);
        return framesUntil([] {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            return x == kSettledAt && y == kSettledAt;
        });
    }
    /// How many pixels of the window, as the X server holds them, differ in red, green or blue
    /// from the headless renderer's picture of the key window at the window's scale.
    int pixelsDifferingFromTheRenderer() {
        const WindowPixels shown = hands->pixels(desktop->x11Window());
        const auto picture = platform::Renderer::render(*window, desktop->scale());
        cairo_surface_t* surface = picture->surface();
        EXPECT_EQ(shown.width, cairo_image_surface_get_width(surface));
        EXPECT_EQ(shown.height, cairo_image_surface_get_height(surface));
        if (shown.width != cairo_image_surface_get_width(surface)) return -1;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int differing = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                // Premultiplied 0xAARRGGBB words: what the window shows over black.
                uint32_t word;
                std::memcpy(&word, data + y * stride + x * 4, 4);
                const uint8_t* rgb = &shown.rgb[(static_cast<size_t>(y) * shown.width + x) * 3];
                if (rgb[0] != ((word >> 16) & 0xff) || rgb[1] != ((word >> 8) & 0xff) || rgb[2] != (word & 0xff))
                    ++differing;
            }
        }
        return differing;
    }

    std::unique_ptr<XHands> hands;
    std::unique_ptr<DesktopWindow> desktop;
};

/// A screen of the platform's own kinds: a list of 60 rows that a person scrolls, a text field
/// and a label.
class ListAndFieldScreen : public ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::TextFieldDelegate {
public:
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(platform::Color::whiteColor());
        list = std::make_shared<platform::TableView>(Rect(0, 100, 375, 400));
        list->registerCell(
            [] {
                auto cell = std::make_shared<platform::TableViewCell>("row");
                cell->contentView()->addSubview(std::make_shared<platform::Label>(Rect(16, 0, 300, 44)));
                return cell;
            },
            "row");
        view()->addSubview(list);
        field = std::make_shared<platform::TextField>(Rect(20, 560, 335, 44));
        field->placeholder = "Name";
        view()->addSubview(field);
        label = std::make_shared<platform::Label>(Rect(20, 640, 335, 40));
        label->setText("Before");
        view()->addSubview(label);
    }
    void connect(const std::shared_ptr<ListAndFieldScreen>& self) {
        list->dataSource = self;
        list->tableDelegate = self;
        field->delegate = self;
        list->reloadData();
    }
    int numberOfRows(platform::TableView&, int) override { return 60; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override {
        auto cell = table.dequeueReusableCell("row");
        static_cast<platform::Label&>(*cell->contentView()->subviews().front())
            .setText("Row " + std::to_string(indexPath.row));
        return cell;
    }
    void didSelectRow(platform::TableView&, platform::IndexPath indexPath) override {
        selected.push_back(indexPath.row);
    }
    bool textFieldShouldReturn(platform::TextField& sender) override {
        ++returns;
        return sender.resignFirstResponder();
    }

    std::shared_ptr<platform::TableView> list;
    std::shared_ptr<platform::TextField> field;
    std::shared_ptr<platform::Label> label;
    std::vector<int> selected;
    int returns = 0;
};

std::shared_ptr<ListAndFieldScreen> makeListAndField() {
    auto screen = std::make_shared<ListAndFieldScreen>();
    screen->view();
    screen->connect(screen);
    return screen;
}

TEST_F(DesktopWindowTest, ShowsTheKeyWindowAsTheHeadlessRendererDrawsItAtAScaleThatFitsTheDesktop) {
    auto consent = std::make_shared<KavriConsentViewController>();
    show(consent);
    openDesktop();
    EXPECT_DOUBLE_EQ(desktop->scale(), 2) << "the profile's scale 3 does not fit 1700 pixels, 2 does";
    EXPECT_EQ(desktop->pixelWidth(), 750);
    EXPECT_EQ(desktop->pixelHeight(), 1624);
    EXPECT_DOUBLE_EQ(platform::Screen::main().scale(), 2) << "bitmaps are made for the window's pixels";
    EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0);
}

TEST_F(DesktopWindowTest, DrawsAgainOnlyWhenSomethingShownMayHaveChanged) {
    auto screen = makeListAndField();
    show(screen);
    openDesktop();
    // A still screen: its frames take the desktop's events and draw nothing.
    ASSERT_TRUE(framesUntil([&] { return true; }));
    const uint64_t drawn = desktop->drawnFrames();
    for (int i = 0; i < 10; ++i) advance(platform::seconds(1.0 / 60));
    EXPECT_EQ(desktop->drawnFrames(), drawn);

    // A change made on the main queue shows in the next frame.
    platform::DispatchQueue::main().async([&] { screen->label->setText("After"); });
    const uint64_t presented = desktop->presentedFrames();
    advance(platform::seconds(1.0 / 60));
    EXPECT_EQ(desktop->drawnFrames(), drawn + 1);
    EXPECT_GT(desktop->presentedFrames(), presented);
    EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0);

    // The desktop lost the pixels (the window was hidden and shown): drawn again.
    hands->hide(desktop->x11Window());
    hands->show(desktop->x11Window());
    EXPECT_TRUE(framesUntil([&] { return desktop->drawnFrames() > drawn + 1; }));
    EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0);
}

TEST_F(DesktopWindowTest, ClicksTickTheConsentBoxAndProceed) {
    auto consent = std::make_shared<KavriConsentViewController>();
    int proceeds = 0;
    consent->proceedAfterConsent = [&] { ++proceeds; };
    show(consent);
    openDesktop();
    std::shared_ptr<View> tickBox = consent->lottieCheckbox();
    if (!tickBox) tickBox = consent->checkBox.lock();
    ASSERT_TRUE(tickBox);
    auto proceed = consent->proceedButton.lock();
    ASSERT_TRUE(proceed);

    click(*proceed);
    click(*tickBox);
    ASSERT_TRUE(framesUntil([&] { return consent->presenter()->isChecked(); })) << "the box is not ticked";
    EXPECT_EQ(proceeds, 0) << "the first click came before the tick: proceed was disabled";
    click(*proceed);
    EXPECT_TRUE(framesUntil([&] { return proceeds == 1; }));
    EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0) << "the ticked box shows";
}

TEST_F(DesktopWindowTest, ADragScrollsTheListOnceWithoutChoosingARowAndTheWheelScrollsItToo) {
    auto screen = makeListAndField();
    show(screen);
    openDesktop();
    const unsigned long x11 = desktop->x11Window();
    // Up by 240 pixels (120 points at scale 2), in steps as a hand moves.
    hands->moveTo(x11, 300, 800);
    hands->button(1, true);
    for (int y = 780; y >= 560; y -= 20) hands->moveTo(x11, 300, y);
    hands->button(1, false);
    ASSERT_TRUE(framesUntil([&] { return screen->list->contentOffset().y == 120; }))
        << "offset " << screen->list->contentOffset().y;
    EXPECT_TRUE(screen->selected.empty()) << "a drag chooses no row";

    // One notch of the wheel down (button 5) over the list.
    hands->button(5, true);
    hands->button(5, false);
    EXPECT_TRUE(framesUntil([&] { return screen->list->contentOffset().y == 160; }))
        << "offset " << screen->list->contentOffset().y;

    // A click on a row chooses it.
    auto row = screen->list->cellForRow({0, 5});
    ASSERT_TRUE(row);
    click(*row);
    EXPECT_TRUE(framesUntil([&] { return screen->selected == std::vector<int>{5}; }));
}

TEST_F(DesktopWindowTest, KeysTypeIntoTheFocusedFieldDeleteAndReturn) {
    auto screen = makeListAndField();
    show(screen);
    openDesktop();
    hands->focus(desktop->x11Window());
    hands->type("nothing focused");
    click(*screen->field);
    ASSERT_TRUE(framesUntil([&] { return screen->field->isFirstResponder(); }));
    EXPECT_EQ(screen->field->text(), "") << "typing before the field had the focus went nowhere";

    hands->type("ada 42x");
    hands->backspace();
    ASSERT_TRUE(framesUntil([&] { return screen->field->text() == "ada 42"; })) << screen->field->text();
    hands->enter();
    EXPECT_TRUE(framesUntil([&] { return screen->returns == 1; }));
    EXPECT_FALSE(screen->field->isFirstResponder()) << "the delegate let the return end editing";
}

TEST_F(DesktopWindowTest, ATouchThatSdlAlsoReportsAsTheMouseTapsOnce) {
    int taps = 0;
    auto button = showButton(taps);
    openDesktop();

    // What SDL reports for one finger on the button, in its order: the same touch as the mouse
    // first, then the finger, on the way down and up.
    const float x = 187.5f / 375, y = 330.0f / 812;
    auto push = [&](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_FINGERDOWN || type == SDL_FINGERUP) {
            event.tfinger.fingerId = 7;
            event.tfinger.x = x;
            event.tfinger.y = y;
        } else {
            event.button.which = SDL_TOUCH_MOUSEID;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(x * static_cast<float>(desktop->pixelWidth()));
            event.button.y = static_cast<int>(y * static_cast<float>(desktop->pixelHeight()));
        }
        SDL_PushEvent(&event);
    };
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERUP}) push(type);
    advance(platform::seconds(1.0 / 60));
    EXPECT_EQ(taps, 1);

    // A real mouse's click counts as well.
    click(*button);
    EXPECT_TRUE(framesUntil([&] { return taps == 2; }));
}

TEST_F(DesktopWindowTest, AClickThatBringsTheWindowTheFocusTapsToo) {
    int taps = 0;
    auto button = showButton(taps);
    openDesktop();
    const unsigned long x11 = desktop->x11Window();
    hands->focus(0);
    ASSERT_TRUE(framesUntil([] { return SDL_GetKeyboardFocus() == nullptr; }));

    // The focus and the click reach the window together, as when a person clicks a window that
    // another one had the focus of.
    hands->focus(x11);
    click(*button);
    EXPECT_TRUE(framesUntil([&] { return taps == 1; })) << "the click that brought the focus was lost";
    EXPECT_NE(SDL_GetKeyboardFocus(), nullptr);
}

// A person who double-clicks means one click where the first click changed the screen: a later
// press of a run of clicks lands on nothing once the screen in front has changed since the run's
// first press or what lies under the pointer still moves, and is a click wherever it lands
// otherwise (the neighbouring row, the button the first press just missed). Between two presses
// the screens come to rest (but for a button set moving for longer), so that only the run of
// clicks decides what a later press reaches.
TEST_F(DesktopWindowTest, ALaterPressOfARunOfClicksCountsUnlessTheScreenInFrontChangedOrStillMoves) {
    const LongDoubleClickTime runsOfClicks;
    int clicked = 0;  // taps on the button aimed at
    int brought = 0;  // taps on what came up, or was left, under the pointer after the first press
    const auto counts = [&] { return "clicked " + std::to_string(clicked) + ", brought " + std::to_string(brought); };
    /// One press of the run in the window's pixels, lifted where it went down or, for a drag, as
    /// far up as `dragUp`.
    struct Press {
        int x, y;
        int dragUp = 0;
    };
    const auto onCentreOf = [&](const View& view, int presses) {
        const auto [x, y] = pixelOf(view);
        return std::vector<Press>(static_cast<size_t>(presses), Press{x, y});
    };
    struct Case {
        const char* what;
        /// Shows the screens; returns the run's presses.
        std::function<std::vector<Press>()> stage;
        /// What the presses did, told as `expected` is.
        std::function<std::string()> outcome;
        std::string expected;
    };
    // The reason popup over a screen, none of its reasons ticked, and a run of two presses on
    // neighbouring rows, 8 pixels inside each from the line between them.
    std::shared_ptr<AbortReasonPopupViewController> reasons;
    const auto neighbouringRows = [&](int first, int second) {
        auto below = std::make_shared<ViewController>();
        show(below);
        reasons = std::make_shared<AbortReasonPopupViewController>();
        reasons->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
        below->present(reasons, false);
        runUntilIdle();
        window->layoutIfNeeded();
        auto table = reasons->tableView.lock();
        const auto pressOn = [&](int row, int towards) {
            const auto cell = table->cellForRow({0, row});
            const Rect shown = cell->convertRect(cell->bounds(), window.get());
            const double edge = towards > row ? shown.maxY() : shown.minY();
            return Press{static_cast<int>(shown.midX() * desktop->scale()),
                         static_cast<int>(edge * desktop->scale()) + (towards > row ? -8 : 8)};
        };
        return std::vector<Press>{pressOn(first, second), pressOn(second, first)};
    };
    const auto ticked = [&] { return "row " + std::to_string(reasons->selectedReasonIndex()) + " ticked"; };
    std::shared_ptr<ListAndFieldScreen> list;
    std::weak_ptr<View> takenAway;
    const Case cases[] = {
        {"a push",
         [&] {
             auto first = buttonScreen(clicked);
             auto navigation = platform::NavigationController::make(first);
             onTap(*first, [navigation = std::weak_ptr(navigation), next = buttonScreen(brought)] {
                 if (auto pushing = navigation.lock()) pushing->pushViewController(next, true);
             });
             show(navigation);
             return onCentreOf(*buttonOf(*first), 2);
         },
         counts, "clicked 1, brought 0"},
        {"a presentation",
         [&] {
             auto first = buttonScreen(clicked);
             onTap(*first, [presenter = std::weak_ptr(first), next = buttonScreen(brought)] {
                 next->modalPresentationStyle = platform::ModalPresentationStyle::fullScreen;
                 if (auto presenting = presenter.lock()) presenting->present(next, true);
             });
             show(first);
             return onCentreOf(*buttonOf(*first), 2);
         },
         counts, "clicked 1, brought 0"},
        {"a dismissal uncovering the screen below",
         [&] {
             auto below = buttonScreen(brought);
             auto above = buttonScreen(clicked);
             onTap(*above, [above = std::weak_ptr(above)] {
                 if (auto leaving = above.lock()) leaving->dismiss(true);
             });
             show(below);
             below->present(above, false);
             runUntilIdle();
             return onCentreOf(*buttonOf(*above), 2);
         },
         counts, "clicked 1, brought 0"},
        {"a card shown with no transition",
         [&] {
             auto first = buttonScreen(clicked);
             onTap(*first, [screen = std::weak_ptr(first), card = countingButton(brought)] {
                 if (auto shown = screen.lock()) shown->view()->addSubview(card);
             });
             show(first);
             return onCentreOf(*buttonOf(*first), 2);
         },
         counts, "clicked 1, brought 0"},
        {"a card that the first press takes away and destroys, over a button",
         [&] {
             auto screen = buttonScreen(brought);
             auto card = countingButton(clicked);
             card->addTarget(
                 nullptr, [](platform::Control& tapped) { tapped.removeFromSuperview(); }, platform::touchUpInside);
             screen->view()->addSubview(card);
             takenAway = card;
             show(screen);
             return onCentreOf(*card, 2);
         },
         [&] { return counts() + (takenAway.expired() ? "" : ", the card lives on"); }, "clicked 1, brought 0"},
        {"twelve presses on a button that pushes a screen which pushes another",
         [&] {
             auto first = buttonScreen(clicked);
             auto second = buttonScreen(brought);
             auto navigation = platform::NavigationController::make(first);
             onTap(*first, [navigation = std::weak_ptr(navigation), second] {
                 if (auto pushing = navigation.lock()) pushing->pushViewController(second, true);
             });
             onTap(*second, [navigation = std::weak_ptr(navigation)] {
                 if (auto pushing = navigation.lock())
                     pushing->pushViewController(std::make_shared<ViewController>(), true);
             });
             show(navigation);
             return onCentreOf(*buttonOf(*first), 12);
         },
         counts, "clicked 1, brought 0"},
        {"a button that stays",
         [&] {
             auto first = buttonScreen(clicked);
             show(first);
             return onCentreOf(*buttonOf(*first), 3);
         },
         counts, "clicked 3, brought 0"},
        {"a button that the first press sets moving, over a screen that answers taps",
         [&] {
             auto first = buttonScreen(clicked);
             first->view()->addGestureRecognizer(
                 std::make_shared<platform::TapGestureRecognizer>([&](platform::GestureRecognizer&) { ++brought; }));
             onTap(*first, [button = std::weak_ptr(buttonOf(*first))] {
                 View::animate(30, [button] {
                     if (auto fading = button.lock()) fading->setAlpha(0.5);
                 });
             });
             show(first);
             return onCentreOf(*buttonOf(*first), 2);
         },
         counts, "clicked 1, brought 0"},
        {"a press 6 pixels above a button, then one on it",
         [&] {
             auto first = buttonScreen(clicked);
             show(first);
             const auto button = buttonOf(*first);
             const int x = pixelOf(*button).first;
             const int top = static_cast<int>(button->frame().minY() * desktop->scale());
             return std::vector<Press>{{x, top - 6}, {x, top + 10}};
         },
         counts, "clicked 1, brought 0"},
        {"in the reason popup, a reason ticked, then the row below it", [&] { return neighbouringRows(1, 2); }, ticked,
         "row 2 ticked"},
        {"in the reason popup, a reason ticked, then the row above it", [&] { return neighbouringRows(2, 1); }, ticked,
         "row 1 ticked"},
        {"two fast drags of a list, the second starting on another row",
         [&] {
             list = makeListAndField();
             show(list);
             return std::vector<Press>{{300, 800, 240}, {300, 820, 240}};
         },
         [&] { return "scrolled to " + std::to_string(static_cast<int>(list->list->contentOffset().y)); },
         "scrolled to 240"},
    };
    show(std::make_shared<ViewController>());
    openDesktop();
    const unsigned long x11 = desktop->x11Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A click far from the presses ends the run of clicks the case before left.
        hands->click(x11, desktop->pixelWidth() - kSettledAt, desktop->pixelHeight() - kSettledAt);
        ASSERT_TRUE(settle());
        const auto presses = c.stage();
        clicked = brought = 0;
        for (const auto& press : presses) {
            if (press.dragUp == 0) {
                hands->click(x11, press.x, press.y);
            } else {
                // In steps, as a hand moves.
                hands->moveTo(x11, press.x, press.y);
                hands->button(1, true);
                for (int up = 20; up <= press.dragUp; up += 20) hands->moveTo(x11, press.x, press.y - up);
                hands->button(1, false);
            }
            ASSERT_TRUE(settle());
            advance(platform::seconds(1));  // what the press began has ended, a running animation aside
        }
        EXPECT_EQ(c.outcome(), c.expected);
    }
}

TEST_F(DesktopWindowTest, TheCloseButtonTakesTheCloseRoadOfTheScreenInFront) {
    auto home = std::make_shared<ViewController>();
    int ended = 0;
    std::vector<std::string> said;
    DesktopWindow::Settings settings;
    settings.onCloseRequest = [&] {
        host::takeWindowCloseRoad(
            *home, [&] { ++ended; }, [&](const std::string& line) { said.push_back(line); });
    };

    // The consent screen: its close control asks to abort with the server-side cancel.
    show(std::make_shared<KavriConsentViewController>());
    openDesktop(settings);
    hands->requestClose(desktop->x11Window());
    ASSERT_TRUE(framesUntil([&] { return !router->abortPopups.empty(); })) << "no abort popup";
    EXPECT_EQ(router->abortPopups, std::vector<bool>{true});

    // The identification screen's close overlay: without it.
    auto identification = std::make_shared<ViewController>();
    auto overlay = std::make_shared<KavriAbortOverlay>();
    identification->view()->addSubview(overlay->createView(window->bounds()));
    overlay->onShow(nullptr);
    window->setRootViewController(identification);
    hands->requestClose(desktop->x11Window());
    ASSERT_TRUE(framesUntil([&] { return router->abortPopups.size() == 2; }));
    EXPECT_EQ(router->abortPopups, (std::vector<bool>{true, false}));

    // A screen of the framework without a close control keeps the window.
    window->setRootViewController(std::make_shared<ViewController>());
    hands->requestClose(desktop->x11Window());
    ASSERT_TRUE(framesUntil([&] { return said.size() == 3; }));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(router->abortPopups.size(), 2u);

    // None of the framework's screens: the host ends.
    window->setRootViewController(home);
    hands->requestClose(desktop->x11Window());
    EXPECT_TRUE(framesUntil([&] { return ended == 1; }));
    EXPECT_EQ(router->abortPopups.size(), 2u);
}

/// The example host's side of the window: its guide with the host's own screen, counting the
/// ends of the host and keeping what the host says.
class HostWindowTest : public DesktopWindowTest {
protected:
    void openGuided(std::shared_ptr<platform::SyntheticDocumentScene> document = nullptr) {
        guide = std::make_unique<host::WindowGuide>(
            "Host", window, home, std::move(document), [this] { ++ended; },
            [this](const std::string& line) { said.push_back(line); }, [this] { return sessionState; });
        openDesktop(guide->windowSettings());
    }
    void TearDown() override {
        DesktopWindowTest::TearDown();
        guide.reset();
    }
    bool saidLine(const std::string& line) const { return std::find(said.begin(), said.end(), line) != said.end(); }

    std::shared_ptr<ViewController> home = std::make_shared<ViewController>();
    std::unique_ptr<host::WindowGuide> guide;
    int ended = 0;
    std::vector<std::string> said;
    SessionState sessionState = SessionState::NONE;  // what the guide reads as the session's state
};

TEST_F(HostWindowTest, ClosingTheWindowOnTheFinishScreenPressesItsFinishButton) {
    std::vector<bool> finalised;
    auto finish = showFinishScreen([&](bool result) { finalised.push_back(result); });
    openGuided();

    hands->requestClose(desktop->x11Window());
    ASSERT_TRUE(framesUntil([&] { return !finalised.empty(); })) << "the finish button was not pressed";
    EXPECT_EQ(finalised, std::vector<bool>{true});
    EXPECT_TRUE(saidLine("window close takes the last screen's button"));
    EXPECT_EQ(ended, 0) << "the session's end takes the screen away; the host goes on";
}

// The finish screen's button ends the session, and the host puts up its result page with its
// own Close where the button was: the second press of a double click must not close that page
// before the person has seen it.
TEST_F(HostWindowTest, ADoubleClickOnFinishEndsTheSessionOnceAndLeavesTheResultPageUp) {
    const LongDoubleClickTime runsOfClicks;
    std::vector<bool> finalised;
    auto finish = std::make_shared<KavriFinishOverlay>(
        true, FinishSession{.token = [] { return std::string("TOKEN"); },
                            .finalizeFinish =
                                [&](bool result) {
                                    finalised.push_back(result);
                                    window->setRootViewController(home);
                                    host::showResultPage(*home, "Success", [this] { guide->closeRequested(); });
                                }});
    auto identification = std::make_shared<ViewController>();
    show(identification);
    identification->view()->addSubview(finish->createView(window->bounds()));
    finish->onShow(nullptr);
    advance(platform::seconds(1));  // slid up
    openGuided();
    const auto button =
        platform::UiTestDriver::findByIdentifier(*identification->view(), "KavriFinishOverlay.buttonClose");
    ASSERT_TRUE(button);

    const auto [x, y] = pixelOf(*button);
    for (int press = 0; press < 2; ++press) {
        hands->click(desktop->x11Window(), x, y);
        ASSERT_TRUE(settle());
        advance(platform::seconds(1));
    }
    EXPECT_EQ(finalised, std::vector<bool>{true});
    EXPECT_EQ(ended, 0) << "the result page was closed by the double click's second press";
    EXPECT_EQ(platform::Application::shared().topMostViewController(), home) << "the result page is up";
}

// A close asked for while the screen in front still slides in: its close control takes no click
// until the screen stands still, and then the close road is taken, not refused as if the screen
// had no way out. A screen that never comes to rest gets a refusal that says so.
TEST_F(HostWindowTest, ACloseAskedForWhileTheScreenSlidesInIsTakenOnceItStandsStill) {
    struct Case {
        const char* what;
        /// Brings the consent screen in front, still moving.
        std::function<void(const std::shared_ptr<ViewController>& consent)> bringIn;
        bool comesToRest;
    };
    const Case cases[] = {
        {"pushed",
         [&](const std::shared_ptr<ViewController>& consent) {
             auto navigation = platform::NavigationController::make(std::make_shared<ViewController>());
             show(navigation);
             navigation->pushViewController(consent, true);
         },
         true},
        {"presented",
         [&](const std::shared_ptr<ViewController>& consent) {
             auto below = std::make_shared<ViewController>();
             show(below);
             consent->modalPresentationStyle = platform::ModalPresentationStyle::fullScreen;
             below->present(consent, true);
         },
         true},
        {"never at rest",
         [&](const std::shared_ptr<ViewController>& consent) {
             show(consent);
             consent->view()->beginTransition();
         },
         false},
    };
    show(std::make_shared<ViewController>());
    openGuided();
    const unsigned long x11 = desktop->x11Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        router->abortPopups.clear();
        said.clear();
        auto consent = std::make_shared<KavriConsentViewController>();
        c.bringIn(consent);
        guide->closeRequested();  // as the window's close button asks
        EXPECT_TRUE(router->abortPopups.empty()) << "nothing is clicked while the screen moves";
        EXPECT_TRUE(saidLine("window close waits for the screen to stand still"));
        advance(platform::seconds(3));
        if (c.comesToRest) {
            EXPECT_EQ(router->abortPopups, std::vector<bool>{true});
            EXPECT_TRUE(saidLine("window close takes the close control"));
        } else {
            EXPECT_TRUE(router->abortPopups.empty());
            EXPECT_TRUE(framesUntil([&] {
                return hands->title(x11) == "Host - not closed: the screen in front does not stand still";
            })) << hands->title(x11);
        }
        EXPECT_EQ(ended, 0);
    }
}

// On the reason page the person has confirmed the cancel already: a window close hands over what
// is ticked (and typed) as the popup's submit does, and finishes the thank-you page that brings,
// so one close ends the session; where a reason must be chosen (or typed) and is not, the close
// is refused and the title says what is missing. On the thank-you page the close keeps the road
// of the popup's close control, which hands the reason over too.
TEST_F(HostWindowTest, ClosingTheWindowOnTheReasonPageSubmitsAndFinishesOrSaysWhatIsMissing) {
    using Popup = AbortReasonPopupViewController;
    constexpr int kPrivacy = 2, kOther = 7;
    struct Case {
        const char* what;
        bool mandatory;
        /// What the person does on the popup before closing the window.
        std::function<void(Popup& popup)> before;
        /// What the popup's handler was given: a reason's title (and its text), or "no reason".
        std::vector<std::string> handed;
        /// What the host said of the close, and the window's title after it.
        std::string line;
        std::string title;
    };
    const auto tick = [&](Popup& popup, int row) {
        ASSERT_TRUE(platform::UiTestDriver::tapRow(popup.tableView.lock(), {0, row}));
        runUntilIdle();
    };
    const auto typeOther = [&](Popup& popup, const std::string& text) {
        advance(platform::seconds(0.5));  // the box takes the keyboard once it has opened
        auto row = std::dynamic_pointer_cast<AbortTableViewCell>(popup.tableView.lock()->cellForRow({0, kOther}));
        ASSERT_TRUE(row);
        ASSERT_TRUE(platform::UiTestDriver::type(row->extraInputView.lock(), text));
    };
    const Case cases[] = {
        {"a reason ticked",
         false,
         [&](Popup& popup) { tick(popup, kPrivacy); },
         {"I have privacy concerns"},
         "window close takes the reason popup's submit",
         "Host"},
        {"another reason with its text, the choice mandatory",
         true,
         [&](Popup& popup) {
             tick(popup, kOther);
             typeOther(popup, "No time today");
         },
         {"Other: No time today"},
         "window close takes the reason popup's submit",
         "Host"},
        {"none ticked, the choice optional",
         false,
         [](Popup&) {},
         {"no reason"},
         "window close takes the reason popup's submit",
         "Host"},
        {"none ticked, the choice mandatory",
         true,
         [](Popup&) {},
         {},
         "window close refused: choose a reason first",
         "Host - not closed: choose a reason first"},
        {"another reason with no text, the choice mandatory",
         true,
         [&](Popup& popup) {
             tick(popup, kOther);
             typeOther(popup, "  ");
         },
         {},
         "window close refused: type a reason first",
         "Host - not closed: type a reason first"},
        {"the thank-you page",
         false,
         [&](Popup& popup) {
             tick(popup, kPrivacy);
             ASSERT_TRUE(platform::UiTestDriver::tap(popup.submitAndAbortIdentButton.lock()));
             ASSERT_FALSE(popup.thankYouView.lock()->isHidden());
         },
         {"I have privacy concerns"},
         "window close takes the close control",
         "Host"},
    };
    show(home);
    openGuided();
    const unsigned long x11 = desktop->x11Window();
    auto& config = KavriSDK::shared().config();
    const bool wasMandatory = config.chooseAbortReasonIsMandatory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        config.chooseAbortReasonIsMandatory = c.mandatory;
        auto identification = std::make_shared<ViewController>();
        window->setRootViewController(identification);
        auto popup = std::make_shared<Popup>();
        std::vector<std::string> handed;
        popup->actionButtonClickHandler = [&handed](std::optional<ReasonItem> reason) {
            if (!reason) return handed.push_back("no reason");
            handed.push_back(reason->title + (reason->extraDescription ? ": " + *reason->extraDescription : ""));
        };
        popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
        identification->present(popup, false);
        runUntilIdle();
        ASSERT_NO_FATAL_FAILURE(c.before(*popup));
        runUntilIdle();
        said.clear();

        hands->requestClose(x11);
        ASSERT_TRUE(framesUntil([&] { return saidLine(c.line); })) << (said.empty() ? "nothing said" : said.back());
        EXPECT_EQ(handed, c.handed);
        const bool taken = !c.handed.empty();
        EXPECT_EQ(platform::Application::shared().topMostViewController() == popup, !taken)
            << (taken ? "the popup stays" : "the popup went");
        EXPECT_TRUE(framesUntil([&] { return hands->title(x11) == c.title; })) << hands->title(x11);
        EXPECT_EQ(ended, 0);
    }
    config.chooseAbortReasonIsMandatory = wasMandatory;
}

TEST_F(HostWindowTest, ARefusedCloseShowsItsReasonInTheWindowTitleAtOnce) {
    // The identification under its cancel popup: the popup is answered by its buttons only.
    auto identification = std::make_shared<ViewController>();
    show(identification);
    auto popup = std::make_shared<PopupViewController>();
    popup->setTitles("Do you want to cancel?", "Yes", "No, continue");
    popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
    identification->present(popup, false);
    advance(platform::seconds(1));
    openGuided();
    const unsigned long x11 = desktop->x11Window();
    EXPECT_EQ(hands->title(x11), "Host");

    hands->requestClose(x11);
    EXPECT_TRUE(framesUntil([&] { return hands->title(x11) == "Host - not closed: answer the abort popup first"; }))
        << hands->title(x11);
    EXPECT_TRUE(saidLine("window close refused: answer the abort popup first"));
    EXPECT_EQ(platform::Application::shared().topMostViewController(), popup) << "the popup stays";
    EXPECT_EQ(ended, 0);

    // Answered, the popup goes, and the refusal with it.
    popup->dismiss(false);
    EXPECT_TRUE(framesUntil([&] { return hands->title(x11) == "Host"; })) << hands->title(x11);
}

TEST_F(HostWindowTest, TheKeyTTurnsTheSyntheticCardAndTheTitleSaysSoWhileAScreenAsksForTheOtherSide) {
    platform::SyntheticDocumentScene::Options options;
    options.hasBack = true;
    auto card = std::make_shared<platform::SyntheticDocumentScene>(options);
    const cv::Size frameSize(96, 54);
    uint64_t frame = 0;
    card->render(frame, frameSize);
    // A screen with a text for the side it asks for, and a text field for typing elsewhere.
    auto screen = makeListAndField();
    show(screen);
    openGuided(card);
    const unsigned long x11 = desktop->x11Window();
    using Keys = KavriTextService::Keys;
    using Side = platform::SyntheticDocumentScene::Side;
    struct Row {
        const char* name;
        Keys shown;
        SessionState state;
        Side facing;
        const char* title;
    };
    // The security step's tilt screens read the same for either side: the step's state tells.
    const Row rows[]{
        {"the security step's tilt screen, the back up", Keys::kavri_platform_securityfeature_v5_header_step1,
         SessionState::FRONT_SECURITY_FEATURE, Side::back, "Host - press T to turn the card to its front"},
        {"the security step's tilt screen, the front up", Keys::kavri_platform_securityfeature_v5_header_step1,
         SessionState::FRONT_SECURITY_FEATURE, Side::front, "Host"},
        {"a screen that asks for the back, the front up", Keys::kavri_platform_ocr_v4_instruction_backside_title,
         SessionState::FRONT_SEGMENTATION, Side::front, "Host - press T to turn the card to its back"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        screen->label->setText(KavriTextService::shared().text(row.shown));
        sessionState = row.state;
        if (card->facingSide() != row.facing) {
            card->turnOver();
            card->render(frame += platform::SyntheticDocumentScene::kTurnFrames + 1, frameSize);
        }
        ASSERT_EQ(card->facingSide(), row.facing);
        EXPECT_TRUE(framesUntil([&] { return hands->title(x11) == row.title; })) << hands->title(x11);
    }

    // Typed into a text field, the letter is the field's.
    hands->focus(x11);
    click(*screen->field);
    ASSERT_TRUE(framesUntil([&] { return screen->field->isFirstResponder(); }));
    hands->type("t");
    ASSERT_TRUE(framesUntil([&] { return screen->field->text() == "t"; }));
    card->render(frame += platform::SyntheticDocumentScene::kTurnFrames + 1, frameSize);
    EXPECT_EQ(card->facingSide(), platform::SyntheticDocumentScene::Side::front);

    // Outside a text field it turns the card; once turned the title has nothing more to ask.
    screen->field->resignFirstResponder();
    hands->type("t");
    ASSERT_TRUE(framesUntil([&] { return saidLine("person turns the card to its back"); }));
    card->render(frame += platform::SyntheticDocumentScene::kTurnFrames + 1, frameSize);
    EXPECT_EQ(card->facingSide(), platform::SyntheticDocumentScene::Side::back);
    EXPECT_TRUE(framesUntil([&] { return hands->title(x11) == "Host"; })) << hands->title(x11);
}

TEST_F(HostWindowTest, TheResultPageShowsTheFrameworksFaceAndItsCloseButtonEndsTheHost) {
    show(home);
    openGuided();
    host::showResultPage(*home, "Success", [this] { guide->closeRequested(); });
    const auto labels = platform::UiTestDriver::findAll(*home->view(), [](const View& view) {
        return dynamic_cast<const platform::Label*>(&view) && view.visibleText() == "Success";
    });
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(static_cast<const platform::Label&>(*labels.front()).font().family,
              FontFaces::toFont(FontFace::Regular, 18).family);
    const auto buttons = platform::UiTestDriver::findAll(*home->view(), [](const View& view) {
        return dynamic_cast<const KavriPrimaryButton*>(&view) && view.visibleText() == "Close";
    });
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_TRUE(platform::UiTestDriver::isVisible(*buttons.front()));

    click(*buttons.front());
    EXPECT_TRUE(framesUntil([&] { return ended == 1; }));
    EXPECT_TRUE(saidLine("window closed"));
}

TEST_F(DesktopWindowTest, HidingAndShowingTakeTheBackgroundRoadLosingTheFocusDoesNot) {
    auto screen = makeListAndField();
    show(screen);
    openDesktop();
    std::vector<std::string> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    const int observer = 0;
    for (const char* name :
         {platform::Application::didEnterBackgroundNotification, platform::Application::didBecomeActiveNotification}) {
        center.addObserver(
            &observer, [&posted, name](const platform::Notification&) { posted.push_back(name); }, name, nullptr);
    }
    auto& application = platform::Application::shared();
    const unsigned long x11 = desktop->x11Window();

    // The keyboard comes and goes: the application stays active.
    hands->focus(x11);
    ASSERT_TRUE(framesUntil([] { return SDL_GetKeyboardFocus() != nullptr; }));
    hands->focus(0);
    ASSERT_TRUE(framesUntil([] { return SDL_GetKeyboardFocus() == nullptr; }));
    EXPECT_EQ(application.applicationState(), platform::ApplicationState::active);
    EXPECT_TRUE(posted.empty());

    hands->hide(x11);
    ASSERT_TRUE(framesUntil([&] { return application.applicationState() == platform::ApplicationState::background; }));
    // A change while hidden waits for the window to show again.
    const uint64_t presented = desktop->presentedFrames();
    const uint64_t drawn = desktop->drawnFrames();
    platform::DispatchQueue::main().async([&] { screen->label->setText("Changed while hidden"); });
    advance(platform::seconds(0.5));
    EXPECT_EQ(desktop->presentedFrames(), presented) << "nothing goes to the desktop while hidden";
    EXPECT_EQ(desktop->drawnFrames(), drawn) << "nothing is drawn while hidden";
    hands->show(x11);
    ASSERT_TRUE(framesUntil([&] { return application.applicationState() == platform::ApplicationState::active; }));
    EXPECT_EQ(posted, (std::vector<std::string>{platform::Application::didEnterBackgroundNotification,
                                                platform::Application::didBecomeActiveNotification}));
    ASSERT_TRUE(framesUntil([&] { return desktop->drawnFrames() > drawn; }));
    EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0) << "the change shows";
    center.removeObserver(&observer);
}

// The person types on the desktop's own keyboard: nothing comes up on the screen, so the popup
// keeps its buttons in their place and its list in its height while its box has the focus (with
// the room made for an on-screen keyboard, the title and the first reasons left the top of the
// window), and the phone's on-screen keyboard is back once the window has gone.
TEST_F(DesktopWindowTest, AnotherReasonTakesTheTypingInPlaceWithNoKeyboardToMakeRoomFor) {
    auto host = std::make_shared<ViewController>();
    show(host);
    auto popup = std::make_shared<AbortReasonPopupViewController>();
    popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
    host->present(popup, false);
    runUntilIdle();
    openDesktop();
    KeyboardNotifications keyboard;
    auto table = popup->tableView.lock();
    const double offsetBefore = table->contentOffset().y;
    const double listHeight = table->bounds().height();
    auto other = table->cellForRow({0, 7});
    ASSERT_TRUE(other) << "the last reason is on the screen";

    click(*other);
    auto box = std::dynamic_pointer_cast<AbortTableViewCell>(table->cellForRow({0, 7}))->extraInputView.lock();
    ASSERT_TRUE(framesUntil([&] { return box->isFirstResponder(); })) << "the box did not take the focus";
    advance(platform::seconds(0.5));  // the scroll that would follow a keyboard
    hands->focus(desktop->x11Window());
    hands->type("No time");
    ASSERT_TRUE(framesUntil([&] { return box->text() == "No time"; })) << box->text();
    EXPECT_TRUE(keyboard.posted.empty());
    EXPECT_FALSE(platform::Application::shared().isKeyboardShown());
    EXPECT_EQ(popup->cancelButtonBottomConstraint.lock()->constant(), 20) << "the buttons stay in their place";
    EXPECT_EQ(table->bounds().height(), listHeight);
    // The box shows whole in the list, which moved no further than it took to show it.
    const Rect boxShown = box->convertRect(box->bounds(), nullptr);
    const Rect listShown = table->convertRect(table->bounds(), nullptr);
    EXPECT_GE(boxShown.minY(), listShown.minY());
    EXPECT_LE(boxShown.maxY(), listShown.maxY());
    if (table->contentOffset().y != offsetBefore) {
        EXPECT_NEAR(boxShown.maxY(), listShown.maxY(), 0.5);
    }

    desktop.reset();
    EXPECT_TRUE(platform::Application::shared().hasOnScreenKeyboard());
}

/// A form of the platform's own text fields: the street on its own row, the city and the
/// postcode beside it on the next.
class AddressScreen : public ViewController {
public:
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(platform::Color::whiteColor());
        street = field({20, 120, 335, 44}, "Street");
        city = field({20, 190, 225, 44}, "City");
        postcode = field({255, 190, 100, 44}, "Postcode");
    }
    std::shared_ptr<platform::TextField> field(const Rect& frame, const std::string& placeholder) {
        auto made = std::make_shared<platform::TextField>(frame);
        made->placeholder = placeholder;
        view()->addSubview(made);
        return made;
    }
    std::shared_ptr<platform::TextField> street, city, postcode;
};

/// The address form in the window, its street clicked and focused, the keyboard on the window.
class AddressFormTest : public DesktopWindowTest {
protected:
    void openWithStreetFocused(DesktopWindow::Settings settings = {}) {
        screen = std::make_shared<AddressScreen>();
        show(screen);
        openDesktop(std::move(settings));
        hands->focus(desktop->x11Window());
        click(*screen->street);
        ASSERT_TRUE(framesUntil([&] { return screen->street->isFirstResponder(); }));
    }
    std::shared_ptr<AddressScreen> screen;
};

TEST_F(AddressFormTest, TabAndShiftTabMoveBetweenTheFieldsWhoseCaretBlinksInTheWindow) {
    ASSERT_NO_FATAL_FAILURE(openWithStreetFocused());
    hands->type("Heidestrasse 17");
    hands->tab();
    hands->type("Koeln");
    hands->tab();
    hands->type("50667");
    ASSERT_TRUE(framesUntil([&] { return screen->postcode->text() == "50667"; }))
        << screen->street->text() << " | " << screen->city->text() << " | " << screen->postcode->text();
    EXPECT_EQ(screen->street->text(), "Heidestrasse 17");
    EXPECT_EQ(screen->city->text(), "Koeln");
    // After the last field Tab goes nowhere; Shift-Tab goes back.
    hands->tab();
    hands->tab(true);
    hands->tab(true);
    ASSERT_TRUE(framesUntil([&] { return screen->street->isFirstResponder(); }));

    // The caret shows in the window as the renderer draws it, in its hidden half and in its
    // shown one: the window draws each turn of the blink. Each is read a quarter of a second
    // after its turn.
    for (bool shown : {false, true}) {
        ASSERT_TRUE(framesUntil([&] { return screen->street->isCaretShown() == shown; }));
        advance(platform::seconds(0.25));
        ASSERT_EQ(screen->street->isCaretShown(), shown);
        EXPECT_EQ(pixelsDifferingFromTheRenderer(), 0) << (shown ? "shown" : "hidden");
    }
}

// The keys that edit and move in a text, and Control-V with the desktop's clipboard, reach the
// focused field (what each does there is the field's business).
TEST_F(AddressFormTest, ArrowsHomeEndDeleteAndControlVEditTheFocusedField) {
    ASSERT_NO_FATAL_FAILURE(openWithStreetFocused());
    hands->type("Heidestrase 17");
    for (int i = 0; i < 5; ++i) hands->press(XK_Left);
    hands->type("s");
    hands->press(XK_Home);
    hands->press(XK_Delete);
    hands->type("H");
    hands->press(XK_End);
    ASSERT_EQ(SDL_SetClipboardText("\nKoeln"), 0) << SDL_GetError();
    hands->press(XK_v, true);
    hands->press(XK_Right);
    hands->type(" Nord");
    EXPECT_TRUE(framesUntil([&] { return screen->street->text() == "Heidestrasse 17 Koeln Nord"; }))
        << screen->street->text();
}

// A popup over the form takes the keys from the field it covers: what the person types then is
// the host's, and the street keeps what it had.
TEST_F(AddressFormTest, TextTypedUnderAPopupIsTheHostsNotTheCoveredFields) {
    std::string unclaimed;
    DesktopWindow::Settings settings;
    settings.onUnclaimedText = [&](const std::string& text) { unclaimed += text; };
    ASSERT_NO_FATAL_FAILURE(openWithStreetFocused(std::move(settings)));
    hands->type("Heide");
    ASSERT_TRUE(framesUntil([&] { return screen->street->text() == "Heide"; }));

    auto popup = std::make_shared<ViewController>();
    popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
    screen->present(popup, false);
    hands->type("abc");
    hands->backspace();
    EXPECT_TRUE(framesUntil([&] { return unclaimed == "abc"; })) << unclaimed;
    EXPECT_EQ(screen->street->text(), "Heide");
}

}  // namespace
}  // namespace kavri::test

namespace kavri::test {
namespace {

/// The desktop window with a browser double in place of the desktop's browser (no browser
/// starts), keeping the addresses it is given and the lines told for the terminal.
class DesktopLinksWindowTest : public DesktopWindowTest {
protected:
    void openWithBrowserDouble() {
        DesktopWindow::Settings settings;
        settings.browse = [this](const std::string& url) -> std::optional<std::string> {
            browsed.push_back(url);
            return std::nullopt;
        };
        settings.onLinkLine = [this](const std::string& line) { said.push_back(line); };
        openDesktop(std::move(settings));
    }
    /// Where the middle of the text `range` of `links` is shown, in the window's pixels: laid
    /// out as the text view lays it out, its link runs in the link attributes.
    std::pair<int, int> pixelOfText(const platform::TextView& links, platform::TextRange range) const {
        platform::AttributedString shown = links.attributedText();
        for (const auto& run : links.attributedText().runs) {
            if (run.attributes.link.empty()) continue;
            platform::TextAttributes look = links.linkTextAttributes;
            look.link = run.attributes.link;
            shown.addAttributes(look, run.range);
        }
        const auto inset = links.textContainerInset;
        const platform::TextLayout layout(
            shown, {links.font, links.textColor, links.textAlignment, 0, platform::LineBreakMode::byWordWrapping},
            links.bounds().width() - inset.left - inset.right);
        const Rect first = layout.caretRect(range.location);
        const Rect last = layout.caretRect(range.end());
        const Point middle =
            links.convertPoint({inset.left + (first.x() + last.x()) / 2, inset.top + first.midY()}, window.get());
        return {static_cast<int>(middle.x * desktop->scale()), static_cast<int>(middle.y * desktop->scale())};
    }

    std::vector<std::string> browsed;
    std::vector<std::string> said;
};

TEST_F(DesktopLinksWindowTest, AClickOnEachConsentLinkOpensItsAddressInTheBrowser) {
    KavriTextService::shared().importTexts({{"kavri.platform.consent.v2.privacyPolicy", "Privacy Policy"},
                                            {"kavri.platform.consent.privacyPolicy.link", "https://bank.test/privacy"},
                                            {"kavri.platform.consent.v2.terms", "Terms of use"},
                                            {"kavri.platform.consent.terms.link", "https://bank.test/terms"}});
    auto consent = std::make_shared<KavriConsentViewController>();
    show(consent);
    openWithBrowserDouble();
    auto links = consent->textView.lock();
    ASSERT_TRUE(links);
    ASSERT_EQ(links->text(), "Privacy Policy\n\nTerms of use\n\n");
    struct Link {
        platform::TextRange range;
        std::string url;
        std::string event;
    };
    for (const Link& link : {Link{{0, 14}, "https://bank.test/privacy", "Privacy Policy link"},
                             Link{{16, 12}, "https://bank.test/terms", "Terms and Conditions Link"}}) {
        SCOPED_TRACE(link.url);
        browsed.clear();
        said.clear();
        const auto [x, y] = pixelOfText(*links, link.range);
        hands->click(desktop->x11Window(), x, y);
        ASSERT_TRUE(framesUntil([&] { return !browsed.empty(); })) << "the browser was given nothing";
        ASSERT_TRUE(settle());
        EXPECT_EQ(browsed, std::vector<std::string>{link.url});
        EXPECT_EQ(said, std::vector<std::string>{"link given to the browser: " + link.url});
        // A guard: the screen records its event before the address leaves it.
        const auto events = analytics->events();
        EXPECT_NE(std::find(events.begin(), events.end(), link.event), events.end());
    }
}

TEST_F(DesktopLinksWindowTest, TheFinishScreensRedirectGoesToTheBrowserLikeTheConsentLinks) {
    // Whatever the test leaves in the shared configuration goes with it.
    struct ConfigReset {
        ~ConfigReset() { KavriSDK::shared().config().reset(); }
    } configReset;
    auto& config = KavriSDK::shared().config();
    config.enableFeature(KavriSDKFeature::REDIRECT_LINK);
    config.setRedirectLink("https://bank.test/done");
    std::vector<bool> finalised;
    auto finish = showFinishScreen([&](bool result) { finalised.push_back(result); });
    openWithBrowserDouble();
    click(*finish->buttonClose.lock());
    ASSERT_TRUE(framesUntil([&] { return !finalised.empty(); })) << "the finish button was not pressed";
    EXPECT_EQ(browsed, std::vector<std::string>{"https://bank.test/done"});
    EXPECT_EQ(said, std::vector<std::string>{"link given to the browser: https://bank.test/done"});
}

}  // namespace
}  // namespace kavri::test
