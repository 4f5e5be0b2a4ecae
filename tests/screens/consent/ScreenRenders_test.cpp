#include <gtest/gtest.h>

#include <filesystem>

#include "FlowScreenFixture.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/consent/KavriConsentViewController.hpp"
#include "screens/intro/KavriIntroViewController.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using Role = KavriStyle::Color;

/// Writes screen-renders/<profile>/<screen>.png below the working folder (the build folder) for
/// a person to look at, with English texts as a server would send them, and checks in each
/// picture what that person looks for: the texts, the close cross and the buttons in their
/// colours, the tick.
class ScreenRendersTest : public test::FlowScreenTest {
protected:
    void SetUp() override {
        FlowScreenTest::SetUp();
        KavriTextService::shared().importTexts({
            {"kavri.platform.intro.header", "Before you start"},
            {"kavri.platform.intro.button.ready", "I'm ready"},
            {"kavri.platform.consent.v2.header", "Your consent"},
            {"kavri.platform.consent.v2.message",
             "I agree that my identity document and my face are checked to verify my identity."},
            {"kavri.platform.consent.v2.privacyPolicy", "Privacy policy"},
            {"kavri.platform.consent.privacyPolicy.link", "https://bank.test/privacy"},
            {"kavri.platform.consent.v2.terms", "Terms and conditions"},
            {"kavri.platform.consent.terms.link", "https://bank.test/terms"},
            {"kavri.platform.consent.v2.proceedButton", "Continue"},
            {"kavri.platform.consent.v2.cancel", "I do not agree"},
        });
    }
    void TearDown() override {
        KavriSDK::shared().config().reset();
        FlowScreenTest::TearDown();
    }
    void write(const DeviceProfile& profile, const std::string& name) {
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
        picture = test::pictureOf(*window);
    }
    void expectTextsSeen(const DeviceProfile& profile, std::initializer_list<std::string> texts) {
        test::expectTextsSeen(*window, texts, profile);
    }
    void expectButtonSeen(const DeviceProfile& profile, const platform::View& button, Role fill) {
        test::expectButtonSeen(*window, *picture, button, KavriStyle::color(fill), profile);
    }
    /// The share of the middle of the plain check box's place that is drawn in `colour`: the
    /// selected colour of the animated check box's filled box laid over it, white for its tick.
    double boxShare(KavriConsentViewController& consent, const platform::Color& colour) const {
        const auto frame = test::frameOn(*window, *consent.checkBox.lock());
        const double x = frame.width() / 4;
        const double y = frame.height() / 4;
        return test::shareOfColour(*picture, platform::insetRect(frame, {y, x, y, x}), colour);
    }

    std::shared_ptr<platform::Image> picture;
};

TEST_F(ScreenRendersTest, WritesTheIntroAndConsentScreensAtEveryProfile) {
    const std::vector<IntroItem> allItems{
        IntroItem("Have your ID document at hand", "kavri.platform.intro.iddoc.imageUrl"),
        IntroItem("Find a place with good, even light", "kavri.platform.intro.lighting.imageUrl"),
        IntroItem("Take a selfie when asked", "kavri.platform.intro.selfie.imageUrl"),
        IntroItem("Keep your phone steady", "kavri.platform.intro.iddoc.imageUrl"),
    };
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        for (size_t n : {1u, 3u, 4u}) {
            SCOPED_TRACE(std::to_string(n) + " items");
            KavriSDK::shared().config().setIntroData({allItems.begin(), allItems.begin() + static_cast<long>(n)});
            auto intro = std::make_shared<KavriIntroViewController>();
            show(intro);
            advanceSeconds(static_cast<double>(n) + 1);  // every item, the ready button and the animations
            write(profile, "intro_" + std::to_string(n));
            expectTextsSeen(profile, {"Before you start"});
            // Three items share the page; a fourth lies below them, to be scrolled to.
            for (size_t i = 0; i < std::min<size_t>(n, 3); ++i) expectTextsSeen(profile, {allItems[i].title.value()});
            expectButtonSeen(profile, *intro->readyButton.lock(), Role::Primary_Button);
            ASSERT_TRUE(intro->lottieCloseButton());
            test::expectSeenInSafeArea(*window, *intro->lottieCloseButton(), profile);
        }
        auto consent = std::make_shared<KavriConsentViewController>();
        show(consent);
        runUntilIdle();
        write(profile, "consent");
        expectTextsSeen(profile, {"Your consent",
                                  "I agree that my identity document and my face are checked to verify my identity.",
                                  "I do not agree"});
        // The two documents as links in the theme's primary colour.
        auto links = consent->textView.lock();
        test::expectSeenInSafeArea(*window, *links, profile);
        EXPECT_EQ(links->visibleText(), "Privacy policy\n\nTerms and conditions\n\n");
        EXPECT_GT(test::shareOfColour(*picture, test::frameOn(*window, *links), KavriStyle::color(Role::Primary)),
                  0.01);
        ASSERT_TRUE(consent->lottieCloseButton());
        test::expectSeenInSafeArea(*window, *consent->lottieCloseButton(), profile);
        // Nothing ticked yet: an empty box, neither filled nor ticked, and a greyed-out proceed
        // button.
        test::expectSeenInSafeArea(*window, *consent->lottieCheckbox(), profile);
        EXPECT_LT(boxShare(*consent, KavriStyle::color(Role::CheckboxSelected)), 0.05) << "an unticked box is empty";
        expectButtonSeen(profile, *consent->proceedButton.lock(), Role::Button_Disabled);

        ASSERT_TRUE(platform::UiTestDriver::tap(consent->lottieCheckbox()));
        advanceSeconds(2);
        write(profile, "consent_ticked");
        EXPECT_GT(boxShare(*consent, platform::Color::whiteColor()), 0.1) << "the tick is drawn";
        EXPECT_GT(boxShare(*consent, KavriStyle::color(Role::CheckboxSelected)), 0.3) << "in a filled box";
        expectButtonSeen(profile, *consent->proceedButton.lock(), Role::Primary_Button);
    }
}

}  // namespace
}  // namespace kavri
