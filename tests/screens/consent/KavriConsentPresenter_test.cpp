/*
 * Checks KavriConsentPresenter against a view that only counts its updates. The entry's two links,
 * privacy policy first and then terms, come from KavriTextService texts and fall back to the
 * underscored text keys when nothing is imported. Toggling flips the checked flag and tells the
 * view, and once the test drops its view, toggling still flips the flag.
 */
#include "screens/consent/KavriConsentPresenter.hpp"

#include <gtest/gtest.h>

#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

// Test double for the view: each update() the presenter sends adds one to updates, so a test can
// assert exactly how often the view was told to redraw.
struct CountingView : KavriConsentView {
    void update() override { ++updates; }
    int updates = 0;
};

class ConsentPresenterTest : public ::testing::Test {
protected:
    // Reset in both SetUp and TearDown because KavriTextService::shared() is process-wide, and
    // texts imported by another test would change the expected link names.
    void SetUp() override { KavriTextService::shared().reset(); }
    void TearDown() override { KavriTextService::shared().reset(); }
};

TEST_F(ConsentPresenterTest, LinksArePrivacyPolicyThenTermsFromTheServersTextsOrTheirKeys) {
    struct Case {
        const char* name;
        nlohmann::json texts;
        std::vector<std::pair<std::string, std::string>> links;
    };
    // Without server texts, each name and URL is its underscored key. With texts imported under
    // the matching dotted keys, those texts are returned instead.
    const Case cases[] = {
        {"no server texts",
         nlohmann::json::object(),
         {{"kavri_platform_consent_v2_privacyPolicy", "kavri_platform_consent_privacyPolicy_link"},
          {"kavri_platform_consent_v2_terms", "kavri_platform_consent_terms_link"}}},
        {"server texts under the dotted keys",
         {{"kavri.platform.consent.v2.privacyPolicy", "Privacy"},
          {"kavri.platform.consent.privacyPolicy.link", "https://bank.test/privacy"},
          {"kavri.platform.consent.v2.terms", "Terms"},
          {"kavri.platform.consent.terms.link", "https://bank.test/terms"}},
         {{"Privacy", "https://bank.test/privacy"}, {"Terms", "https://bank.test/terms"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case as well, since all cases run inside one test and one case's import
        // must not feed the next.
        KavriTextService::shared().reset();
        KavriTextService::shared().importTexts(c.texts);
        auto view = std::make_shared<CountingView>();
        KavriConsentPresenter presenter(view);
        const auto& entry = *presenter.getEntry();
        ASSERT_EQ(entry.linkCount(), c.links.size());
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(entry.linkName(i), c.links[i].first);
            EXPECT_EQ(entry.linkURL(i), c.links[i].second);
        }
        // Index 2 is one past the two links, and both accessors give an empty string there.
        EXPECT_EQ(entry.linkName(2), "");
        EXPECT_EQ(entry.linkURL(2), "");
        EXPECT_FALSE(presenter.isChecked());
        // Building the presenter and reading its entry must not update the view.
        EXPECT_EQ(view->updates, 0);
    }
}

TEST_F(ConsentPresenterTest, ToggleFlipsAndTellsTheViewWhileItExists) {
    auto view = std::make_shared<CountingView>();
    KavriConsentPresenter presenter(view);
    presenter.toggle();
    EXPECT_TRUE(presenter.isChecked());
    presenter.toggle();
    EXPECT_FALSE(presenter.isChecked());
    EXPECT_EQ(view->updates, 2);

    // Drops the test's only reference to the view, so the presenter has no live view to tell.
    view.reset();
    presenter.toggle();
    EXPECT_TRUE(presenter.isChecked()) << "without a view only the flag changes";
}

}  // namespace
}  // namespace kavri
