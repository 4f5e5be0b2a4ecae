#include <gtest/gtest.h>

#include <filesystem>

#include "FlowScreenFixture.hpp"
#include "ProfilePicture.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/consent/KavriConsentViewController.hpp"
#include "screens/intro/KavriIntroViewController.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

/// Writes screen-renders/<profile>/<screen>.png below the working folder (the build folder) for
/// a person to look at, with English texts as a server would send them; checks only that each
/// picture was written.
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
    }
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
            KavriSDK::shared().config().setIntroData({allItems.begin(), allItems.begin() + static_cast<long>(n)});
            show(std::make_shared<KavriIntroViewController>());
            advanceSeconds(static_cast<double>(n) + 1);  // every item, the ready button and the animations
            write(profile, "intro_" + std::to_string(n));
        }
        auto consent = std::make_shared<KavriConsentViewController>();
        show(consent);
        runUntilIdle();
        write(profile, "consent");
        ASSERT_TRUE(platform::UiTestDriver::tap(consent->lottieCheckbox()));
        advanceSeconds(2);
        write(profile, "consent_ticked");
    }
}

}  // namespace
}  // namespace kavri
