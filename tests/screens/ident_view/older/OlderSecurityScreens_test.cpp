/*
 * Tests the older security-feature screens: the header, whose title and animation change, the
 * banner, which drives the header from tracker verdicts and bar progress, and the analysis screen,
 * which closes after the service's verdict. SecurityBannerTest shows the header and the banner
 * together on a security service with a 3-second countdown; the banner keeps the header only
 * weakly. Every check runs after runUntilIdle or advanceSeconds, so queued and timed work has
 * already happened. SecurityHeaderTest covers the header alone, including its gif path.
 * SecurityProcessingTest covers the analysis screen's observation of the service and the timing of
 * its close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "OlderScreens.hpp"
#include "screens/ident_view/older/KavriNewSecurityUserInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriSecurityHeaderInstrucitonOverlay.hpp"
#include "screens/ident_view/older/KavriSecurityProcessingOverlay.hpp"

namespace kavri {
namespace {

using Keys = KavriTextService::Keys;
using State = KavriNewUserInstructionsView::UserInstructionState;

// Reads the key from the shared text service, so the expectations follow whatever texts are loaded
// rather than fixed strings.
std::string text(Keys key) {
    return KavriTextService::shared().text(key);
}

/// The header and the banner that drives it, shown as one screen would show them.
class SecurityBannerTest : public test::OlderScreensTest {
protected:
    void SetUp() override {
        OlderScreensTest::SetUp();
        // Three seconds is the span that ALostDocumentHidesTheBarButTheCountdownEndsOnTime adds up
        // to: 1.0 + 1.5 + 0.7 = 3.2 seconds after the first held frame.
        security->setCountdownInterval(3);
        header = std::make_shared<KavriSecurityHeaderInstrucitonOverlay>();
        // The header goes to the banner so the banner can set its title and animation;
        // TheBannerHoldsItsHeaderWeakly shows that the banner does not keep the header alive.
        banner = std::make_shared<KavriNewSecurityUserInstructionsOverlay>(security, header,
                                                                           [tracker = tracker] { return tracker; });
    }
    void showBoth() {
        show(*header, security);
        // The header is shown before the banner, and both are shown with the security service.
        show(*banner, security);
    }
    std::shared_ptr<KavriNewUserInstructionsView> card() const { return banner->instructionsView.lock(); }
    std::string headerTitle() const { return header->titleView.lock()->text(); }
    void track(bool held) {
        tracker->deliver(held);
        runUntilIdle();
    }

    std::shared_ptr<KavriSecurityHeaderInstrucitonOverlay> header;
    std::shared_ptr<KavriNewSecurityUserInstructionsOverlay> banner;
};

TEST_F(SecurityBannerTest, TheBarsProgressPicksTheHintAtItsThirds) {
    // The hint depends on progress divided by max: below one third gives startTilting, from one
    // third up to two thirds gives continuouslyTilting, and from two thirds up gives keepTilting;
    // 1 of 3 and 2 of 3 check that the ratio, not the raw progress, decides.
    struct Case {
        float progress, max;
        Keys hint;
    };
    // std::nextafter toward zero gives the largest float just below each boundary, which proves
    // that the lower hint holds up to the boundary and that the boundary value itself takes the
    // next hint.
    const float third = 1.0f / 3, twoThirds = 2.0f / 3;
    const std::vector<Case> cases = {
        {0.1f, 1, Keys::kavri_platform_securityfeature_v3_header_startTilting},
        {std::nextafter(third, 0.0f), 1, Keys::kavri_platform_securityfeature_v3_header_startTilting},
        {third, 1, Keys::kavri_platform_securityfeature_v3_header_continuouslyTilting},
        {std::nextafter(twoThirds, 0.0f), 1, Keys::kavri_platform_securityfeature_v3_header_continuouslyTilting},
        {twoThirds, 1, Keys::kavri_platform_securityfeature_v3_header_keepTilting},
        {1, 1, Keys::kavri_platform_securityfeature_v3_header_keepTilting},
        {1, 3, Keys::kavri_platform_securityfeature_v3_header_continuouslyTilting},
        {2, 3, Keys::kavri_platform_securityfeature_v3_header_keepTilting},
    };
    showBoth();
    // The theme supplies a vector animation, so the vector view exists and stays hidden until the
    // first progress update shows it and starts it playing.
    ASSERT_TRUE(header->isUsingLottieImage);
    ASSERT_TRUE(header->lottieImageView);
    EXPECT_TRUE(header->lottieImageView->isHidden());
    EXPECT_EQ(headerTitle(), text(Keys::kavri_platform_securityfeature_v3_header_initial));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.max);
        // Called directly, as the progress bar would call it, so no time has to pass.
        banner->onProgressBarUpdated(c.progress, c.max);
        EXPECT_EQ(headerTitle(), text(c.hint));
        EXPECT_FALSE(header->lottieImageView->isHidden());
        EXPECT_TRUE(header->lottieImageView->isAnimationPlaying());
    }
}

TEST_F(SecurityBannerTest, TheFirstHeldDocumentOfEachShowingArmsTheCountdown) {
    showBoth();
    EXPECT_EQ(card()->state(), State::highlighted);
    EXPECT_FALSE(banner->isTimerStarted);
    // Only the first held frame of the showing starts the countdown; it also shows the bar and
    // hides the scanning view.
    track(true);
    EXPECT_TRUE(banner->isTimerStarted);
    EXPECT_TRUE(security->isCountdownActive());
    EXPECT_EQ(card()->state(), State::processing);
    EXPECT_FALSE(card()->progressView->isHidden());
    EXPECT_TRUE(card()->scanningContainerView->isHidden());

    // Later held frames of the same showing do not arm it again.
    security->onCountDownimerFinished();
    // Ending the countdown by hand lets the next held frame prove that it does not start the
    // countdown again.
    ASSERT_FALSE(security->isCountdownActive());
    track(true);
    EXPECT_FALSE(security->isCountdownActive());

    // Hiding and showing again clears isTimerStarted, so the next held frame starts a new
    // countdown.
    hide(*banner);
    show(*banner, security);
    EXPECT_FALSE(banner->isTimerStarted);
    track(true);
    EXPECT_TRUE(security->isCountdownActive());
}

TEST_F(SecurityBannerTest, ALostDocumentHidesTheBarButTheCountdownEndsOnTime) {
    showBoth();
    track(true);
    advanceSeconds(1.0);
    // One second of bar gives progress below one third, hence the first tilting hint.
    EXPECT_EQ(headerTitle(), text(Keys::kavri_platform_securityfeature_v3_header_startTilting));

    // A lost frame turns the card back to highlighted with the Gray2 background, swaps the bar for
    // the scanning view and puts the initial title back on the header.
    track(false);
    EXPECT_EQ(card()->state(), State::highlighted);
    EXPECT_EQ(card()->backgroundView->backgroundColor(), KavriStyle::color(KavriStyle::Color::Gray2));
    EXPECT_TRUE(card()->progressView->isHidden());
    EXPECT_FALSE(card()->scanningContainerView->isHidden());
    EXPECT_EQ(headerTitle(), text(Keys::kavri_platform_securityfeature_v3_header_initial));
    // The hints wait while the bar is hidden.
    advanceSeconds(1.5);
    EXPECT_EQ(headerTitle(), text(Keys::kavri_platform_securityfeature_v3_header_initial));
    EXPECT_EQ(closeRequests(), 0u);
    // Clears the recorded camera calls, so the find below sees only calls made when the countdown
    // ends.
    camera->calls.clear();

    // Three seconds of bar, then one tick before the countdown's end.
    advanceSeconds(0.7);
    // At 3.2 seconds the countdown has ended even though the bar was hidden for most of it: the
    // service waits for input, the torch is off and one close request was made.
    EXPECT_EQ(security->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    EXPECT_FALSE(security->isCountdownActive());
    EXPECT_NE(std::find(camera->calls.begin(), camera->calls.end(), "torchOff"), camera->calls.end());
    EXPECT_EQ(closeRequests(), 1u);
}

TEST_F(SecurityBannerTest, TheBannerHoldsItsHeaderWeakly) {
    showBoth();
    std::weak_ptr<KavriSecurityHeaderInstrucitonOverlay> weak = header;
    // With the header out of the window and the test's pointer dropped, the banner's later updates
    // must skip the dead header while still updating the card.
    header->view->removeFromSuperview();
    header.reset();
    EXPECT_TRUE(weak.expired());
    track(true);
    banner->onProgressBarUpdated(0.5f, 1.0f);
    track(false);
    EXPECT_EQ(card()->state(), State::highlighted);
}

class SecurityHeaderTest : public test::OlderScreensTest {
protected:
    /// The header as it is without the theme's animation (the theme always has one here).
    void useGif() { header->isUsingLottieImage = false; }
    // A fresh header is built for each test, so a change made by useGif does not reach another
    // test.
    std::shared_ptr<KavriSecurityHeaderInstrucitonOverlay> header =
        std::make_shared<KavriSecurityHeaderInstrucitonOverlay>();
};

TEST_F(SecurityHeaderTest, ThePictureHeightFollowsTheScreenClass) {
    // The expected height of the header picture for each phone profile, in points.
    const std::vector<std::pair<platform::DeviceProfile, double>> cases = {{platform::DeviceProfile::small(), 80},
                                                                           {platform::DeviceProfile::medium(), 100},
                                                                           {platform::DeviceProfile::tall(), 133}};
    for (const auto& [profile, height] : cases) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // A new window per profile, so the showing is laid out at that profile's size.
        window = platform::Window::make();
        show(*header, security);
        EXPECT_EQ(header->imageView.lock()->frame().height(), height);
        // The vector animation view takes exactly the frame of the picture view.
        EXPECT_EQ(header->lottieImageView->frame(), header->imageView.lock()->frame());
        hide(*header);
    }
}

TEST_F(SecurityHeaderTest, TheVectorAnimationBelongsToTheShowingsRootView) {
    // Shown, hidden and shown again, so the checks below fail if the vector view still belonged to
    // the first showing's root view.
    show(*header, security);
    hide(*header);
    show(*header, security);
    ASSERT_TRUE(header->lottieImageView);
    EXPECT_EQ(header->lottieImageView->superview(), header->view);
    EXPECT_TRUE(header->lottieImageView->animation()) << "the animation is loaded into this showing's view";
}

TEST_F(SecurityHeaderTest, SameTitleWithoutAnimationOnlyClearsTheGif) {
    show(*header, security);
    useGif();
    auto image = header->imageView.lock();
    image->setImage(platform::Image::filled({4, 4}, platform::Color::whiteColor()));
    const auto title = header->titleView.lock()->text();
    // The same title with the animation flag off keeps the text but clears and hides the gif
    // picture.
    header->updateHeaderTitle(title, false);
    EXPECT_EQ(header->titleView.lock()->text(), title);
    EXPECT_FALSE(image->image());
    EXPECT_TRUE(image->isHidden());
}

TEST_F(SecurityHeaderTest, TheTrackerShowsAndStopsTheAnimation) {
    for (const bool gif : {false, true}) {
        // Runs once for the vector animation and once for the gif, which is switched on only after
        // showing.
        SCOPED_TRACE(gif ? "gif" : "vector animation");
        show(*header, security);
        if (gif) useGif();
        // A result with successfull set counts as a held document and starts whichever animation
        // is in use.
        auto held = std::make_shared<KavriTrackingResult>();
        held->successfull = true;
        header->onTrackerResult(held);
        runUntilIdle();
        auto image = header->imageView.lock();
        if (gif) {
            EXPECT_FALSE(image->isHidden());
            EXPECT_TRUE(image->isGifAnimating());
        } else {
            EXPECT_FALSE(header->lottieImageView->isHidden());
            EXPECT_TRUE(header->lottieImageView->isAnimationPlaying());
        }
        // Half a second of play, so the vector animation has passed frame zero before it is
        // stopped.
        advanceSeconds(0.5);
        // A default-made result empties the title and stops the animation; the vector view stays
        // on the frame it had reached.
        header->onTrackerResult(std::make_shared<KavriTrackingResult>());
        runUntilIdle();
        EXPECT_EQ(header->titleView.lock()->text(), "");
        if (gif) {
            EXPECT_FALSE(image->isGifAnimating());
            EXPECT_FALSE(image->isImagesAnimating());
        } else {
            EXPECT_FALSE(header->lottieImageView->isAnimationPlaying());
            EXPECT_GT(header->lottieImageView->currentFrame(), 0) << "it stays on the frame it reached";
        }
        hide(*header);
    }
}

class SecurityProcessingTest : public test::OlderScreensTest {
protected:
    void SetUp() override {
        OlderScreensTest::SetUp();
        screen = std::make_shared<KavriSecurityProcessingOverlay>(security);
    }
    std::shared_ptr<KavriSecurityProcessingOverlay> screen;
    // A null view counts as not visible, so the checks hold even when the screen never created
    // that view.
    bool visible(const std::shared_ptr<platform::View>& view) const { return view && !view->isHidden(); }
};

TEST_F(SecurityProcessingTest, ShownWithoutAServiceItNeitherObservesNorCloses) {
    // The countdown is running, but showing without a service gives no observer and therefore no
    // timed close.
    security->onStartedCountingDown();
    show(*screen, nullptr);
    EXPECT_TRUE(security->observers().empty());
    advanceSeconds(5);
    EXPECT_EQ(closeRequests(), 0u);
}

TEST_F(SecurityProcessingTest, ShownDuringTheCountdownItClosesTwoSecondsLater) {
    security->onStartedCountingDown();
    show(*screen, security);
    advanceSeconds(1.9);
    EXPECT_EQ(closeRequests(), 0u);
    // The step is taken as the difference of the two durations, so the two steps together reach
    // exactly the two-second mark.
    advance(platform::seconds(2.0) - platform::seconds(1.9));
    EXPECT_EQ(closeRequests(), 1u);
}

TEST_F(SecurityProcessingTest, TheVerdictShowsTheCheckMarkOrHidesEverything) {
    struct Case {
        ServiceState state;
        bool checkMark;
        double closesAfter;
    };
    // SUCCESS shows the check mark and closes after one second; FAILURE hides every indicator and
    // closes at once.
    for (const auto& c : {Case{ServiceState::SUCCESS, true, 1.0}, Case{ServiceState::FAILURE, false, 0}}) {
        SCOPED_TRACE(std::string(rawValue(c.state)));
        // Clears the requests of the previous case, so each case counts only its own close.
        presenter->removed.clear();
        show(*screen, security);
        EXPECT_TRUE(visible(screen->lottieProgressView));
        ASSERT_TRUE(screen->lottieCheckMarkView);
        EXPECT_FALSE(visible(screen->lottieCheckMarkView));
        EXPECT_FALSE(visible(screen->checkmark.lock()));

        security->changeOwnStateTo(c.state);
        runUntilIdle();
        EXPECT_FALSE(visible(screen->lottieProgressView));
        EXPECT_FALSE(visible(screen->imageProgress.lock()));
        EXPECT_EQ(visible(screen->lottieCheckMarkView), c.checkMark);
        EXPECT_FALSE(visible(screen->checkmark.lock()));
        if (c.closesAfter > 0) {
            advanceSeconds(c.closesAfter - 0.1);
            EXPECT_EQ(closeRequests(), 0u);
            advanceSeconds(0.1);
        }
        EXPECT_EQ(closeRequests(), 1u);
        hide(*screen);
        // Puts the service back in a state that is neither verdict before the next case shows the
        // screen.
        security->changeOwnStateTo(ServiceState::STARTED);
    }
}

TEST_F(SecurityProcessingTest, CleanupEndsTheObservationAndThePendingClose) {
    security->onStartedCountingDown();
    show(*screen, security);
    hide(*screen);
    EXPECT_TRUE(security->observers().empty());
    // A verdict after hiding must reach nothing, so no close request appears even after five
    // seconds.
    security->changeOwnStateTo(ServiceState::FAILURE);
    advanceSeconds(5);
    EXPECT_EQ(closeRequests(), 0u);
}

}  // namespace
}  // namespace kavri
