/*
 * Tests for the intro screen, shown in a window by the flow-screen fixture whose simulated clock
 * advances the timed steps. Items appear one per second, and the ready button fades in a full
 * second after the last item. The tests check how each item's height comes from a share of the
 * list and from its title height, what the ready and close buttons do, and that pending steps
 * don't keep the screen alive. Each test sets its items in the shared SDK config before it shows
 * the screen, and TearDown clears them.
 */
#include "screens/intro/KavriIntroViewController.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "FlowScreenFixture.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/ui/Animator.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/UiTestDriver.hpp"

namespace kavri {
namespace {

using platform::UiTestDriver;

// Image key given to every generated item. The last test shows that this key gets a Lottie
// animation, while another key or no key gets no picture.
const char* kIdDoc = "kavri.platform.intro.iddoc.imageUrl";

class IntroScreenTest : public test::FlowScreenTest {
protected:
    void SetUp() override {
        FlowScreenTest::SetUp();
        // The first test reads the last recorded fade, so fades from earlier tests must not be in
        // the list.
        platform::Animator::shared().clearRecorded();
    }
    void TearDown() override {
        // The items live in the shared SDK config, so they are reset here or the next test would
        // start with them.
        KavriSDK::shared().config().reset();
        FlowScreenTest::TearDown();
    }
    static void useItems(std::vector<IntroItem> items) { KavriSDK::shared().config().setIntroData(std::move(items)); }
    // Titles "Item 1" to "Item n" all have the same length, so each takes the same height. The
    // first test relies on this when it gives every item exactly one slot.
    static std::vector<IntroItem> items(int count) {
        std::vector<IntroItem> made;
        for (int i = 0; i < count; ++i) made.emplace_back("Item " + std::to_string(i + 1), kIdDoc);
        return made;
    }
    std::shared_ptr<KavriIntroViewController> showIntro() {
        auto intro = std::make_shared<KavriIntroViewController>();
        // Counts each hand-over, so tests can check that ready passes the flow on exactly once.
        intro->proceedAfterIntro = [this] { ++proceeds; };
        show(intro);
        return intro;
    }
    int proceeds = 0;
};

TEST_F(IntroScreenTest, ItemsAppearOnePerSecondInThirdsOfTheListThenTheReadyButton) {
    for (int n : {1, 3, 4}) {
        SCOPED_TRACE(n);
        useItems(items(n));
        auto intro = showIntro();
        auto list = intro->itemViewContainer.lock();
        auto ready = intro->readyButton.lock();
        ASSERT_TRUE(list && ready);
        const auto size = list->bounds().size;
        // Slot height is a third of the list's height, after the 2-point gaps between items are
        // taken off. For example, a list 600 points high with n = 4 gives trunc((600 - 6) / 3) =
        // 198.
        const double slot = std::trunc((std::floor(size.height) - 2 * (n - 1)) / 3);
        // Rules out a list too short for the slot arithmetic to mean anything.
        ASSERT_GT(slot, 50);

        // Before each wait there are `shown` items. The last wait stops 10 ms short, so the ready
        // button can be seen still hidden just before its full second.
        for (int shown = 1; shown <= n; ++shown) {
            EXPECT_EQ(intro->introViewItems().size(), static_cast<size_t>(shown)) << "after " << shown - 1 << " s";
            EXPECT_TRUE(ready->isHidden());
            advanceSeconds(shown < n ? 1.0 : 0.99);
            if (shown == n) {
                EXPECT_TRUE(ready->isHidden()) << "the ready button waits a full second";
            }
        }
        advanceSeconds(0.01);
        EXPECT_FALSE(ready->isHidden());
        const auto& fades = platform::Animator::shared().recorded();
        ASSERT_FALSE(fades.empty());
        // The last recorded fade is expected to be the ready button's, and it runs for
        // DISPLAY_ITEM_DELAY_TIME.
        EXPECT_EQ(fades.back().duration, KavriIntroViewController::DISPLAY_ITEM_DELAY_TIME);

        // Same-length titles: every item has the slot's height, 2 points below the one before.
        double expectedTop = 2;
        for (const auto& [index, item] : intro->introViewItems()) {
            // Each item spans the truncated list width at x = 0, with the first top at 2.
            EXPECT_EQ(item->frame(), platform::Rect(0, expectedTop, std::trunc(size.width), slot)) << "item " << index;
            EXPECT_EQ(item->alpha(), 1);
            expectedTop = item->frame().maxY() + 2;
        }
        // Content height counts n slots only, without the 2-point gaps.
        EXPECT_DOUBLE_EQ(list->contentSize().height, n * slot);
        EXPECT_EQ(list->contentOffset().y, 0) << "the list is not scrolled by code";
        platform::Animator::shared().clearRecorded();
    }
}

TEST_F(IntroScreenTest, ATallerTitleLengthensItsItemByTheDifferenceToTheAverage) {
    useItems({IntroItem("Card", kIdDoc),
              IntroItem("Good light on the whole document, without shadows or reflections on it", kIdDoc),
              IntroItem("Selfie", kIdDoc)});
    auto intro = showIntro();
    advanceSeconds(3);
    const auto& items = intro->introViewItems();
    ASSERT_EQ(items.size(), 3u);
    const auto titleHeight = [&](int i) { return items.at(i)->titleView.lock()->frame().height(); };
    ASSERT_GT(titleHeight(1), titleHeight(0)) << "the long title takes more lines";
    // With unequal titles, the screen's average must equal the mean of the three measured title
    // heights.
    const double average = (titleHeight(0) + titleHeight(1) + titleHeight(2)) / 3;
    EXPECT_DOUBLE_EQ(intro->avgTextHeight(), average);
    // Reference height: item 0's frame plus trunc(average - title 0 height), which is what a title
    // of exactly average height would get. A taller title must go above it and a shorter one below
    // it.
    const double slot = items.at(0)->frame().height() + std::trunc(average - titleHeight(0));
    EXPECT_GT(items.at(1)->frame().height(), slot);
    EXPECT_LT(items.at(0)->frame().height(), slot);
    // The next item's top is truncated after adding the 2-point gap.
    EXPECT_EQ(items.at(1)->frame().minY(), std::trunc(items.at(0)->frame().maxY() + 2));
}

TEST_F(IntroScreenTest, ReadyHandsTheFlowOnAndCloseAsksWhileTheItemsGoOn) {
    useItems(items(3));
    auto intro = showIntro();
    // Tapping a hidden button is refused, so the flow cannot be passed on early.
    EXPECT_FALSE(UiTestDriver::tap(intro->readyButton.lock())) << "hidden until the last item";

    ASSERT_TRUE(UiTestDriver::tap(intro->closeButton.lock()));
    // Close asks the router for an abort popup, and the recorded flag is true.
    EXPECT_EQ(router->abortPopups, std::vector<bool>{true});
    advanceSeconds(3);
    EXPECT_EQ(intro->introViewItems().size(), 3u) << "the popup leaves the sequence going on";
    advanceSeconds(KavriIntroViewController::DISPLAY_ITEM_DELAY_TIME);  // ready has faded in

    // No text is imported for the button, so it is found by its key in underscore form.
    ASSERT_TRUE(UiTestDriver::tap(UiTestDriver::findByText(*window, "kavri_platform_intro_button_ready")));
    EXPECT_EQ(proceeds, 1);
    // Events come in order: screen shown, then cancel, then ready.
    EXPECT_EQ(analytics->events(),
              (std::vector<std::string>{"Introduction screen shown", "Intro_Cancel Button", "Intro_Ready Button"}));
    // A disappearance cycle makes the screen record its screen-view event.
    intro->beginAppearance(false, false);
    intro->endAppearance(false, false);
    EXPECT_EQ(analytics->events().back(), "TS_Introduction Screen");
}

// Ready pushes the next screen, which has a button where ready was: a second click 50 ms after
// the first lands on nothing while the push runs (0.35 s); one after it has ended is taken.
TEST_F(IntroScreenTest, ASecondClickOnReadyLandsOnNothingWhileTheNextScreenIsPushed) {
    useItems(items(1));
    auto intro = std::make_shared<KavriIntroViewController>();
    auto navigation = platform::NavigationController::make(intro);
    show(navigation);
    // One second for the single item, then the length of the ready fade.
    advanceSeconds(1.0 + KavriIntroViewController::DISPLAY_ITEM_DELAY_TIME);  // the item, then ready fades in
    auto ready = intro->readyButton.lock();
    ASSERT_TRUE(ready);
    // The ready frame in window coordinates. The next screen's button uses the same rect, so a
    // second tap at `aim` would hit it once that screen is in place.
    const auto readyFrame = ready->convertRect(ready->bounds(), window.get());
    const platform::Point aim{readyFrame.midX(), readyFrame.midY()};

    auto next = std::make_shared<platform::ViewController>();
    auto scan = std::make_shared<platform::Button>(readyFrame);
    int scans = 0;
    scan->addTarget(
        this, [&](platform::Control&) { ++scans; }, platform::touchUpInside);
    next->view()->addSubview(scan);
    // Hand-over pushes the next screen with animation, so a transition is running right after the
    // first tap.
    intro->proceedAfterIntro = [&] {
        ++proceeds;
        navigation->pushViewController(next, true);
    };

    EXPECT_TRUE(UiTestDriver::tapAt(*window, aim));
    EXPECT_EQ(proceeds, 1);
    advanceSeconds(0.05);
    EXPECT_FALSE(UiTestDriver::tapAt(*window, aim)) << "the second click lands on nothing";
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(proceeds, 1);

    // Advances to the end of the transition, measured from the first tap.
    advanceSeconds(platform::ViewController::kTransitionDuration - 0.05);
    EXPECT_EQ(navigation->topViewController(), next);
    EXPECT_TRUE(UiTestDriver::tapAt(*window, aim)) << "once the next screen is in place it takes the click";
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(proceeds, 1);
}

TEST_F(IntroScreenTest, TheDelayedStepsDoNotKeepTheScreen) {
    useItems(items(4));
    std::weak_ptr<KavriIntroViewController> weak;
    {
        auto intro = showIntro();
        weak = intro;
        advanceSeconds(1);
        // Removing the root drops the window's reference. `weak` is then the only link left, so
        // any still-pending step must not hold the screen.
        window->setRootViewController(nullptr);
    }
    EXPECT_TRUE(weak.expired());
    // Runs the remaining timed steps with the screen gone. The test expects them to run without
    // failing.
    advanceSeconds(5);  // the pending step finds no screen
}

TEST_F(IntroScreenTest, TitlesAndIllustrationsFollowTheTextsAndTheImageKeys) {
    // An imported key is shown as its text, while a title with no import is shown word for word.
    KavriTextService::shared().importTexts({{"intro.title.card", "Your ID card"}});
    useItems({IntroItem("intro.title.card", kIdDoc), IntroItem("Plain words", "some.other.imageUrl"),
              IntroItem("No picture", std::nullopt)});
    auto intro = showIntro();
    advanceSeconds(3);
    const auto& items = intro->introViewItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.at(0)->titleView.lock()->text(), "Your ID card");
    EXPECT_EQ(items.at(1)->titleView.lock()->text(), "Plain words");

    auto animated = items.at(0)->lottieImageView();
    ASSERT_TRUE(animated) << "a known key with its animation configured";
    EXPECT_TRUE(animated->animation());
    // The animation plays once rather than looping.
    EXPECT_EQ(animated->loopMode, platform::LottieLoopMode::playOnce);
    // An unknown image key and a missing key both leave the item with no Lottie view and no plain
    // image.
    for (int i : {1, 2}) {
        EXPECT_FALSE(items.at(i)->lottieImageView()) << i;
        EXPECT_FALSE(items.at(i)->imageView.lock()->image()) << i;
    }
}

}  // namespace
}  // namespace kavri
