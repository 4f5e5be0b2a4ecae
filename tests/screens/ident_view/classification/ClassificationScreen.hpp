#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AnalyticsCapture.hpp"
#include "ClassificationFixture.hpp"
#include "OverlayTestSupport.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/classification/KavriClassificationV2Overlay.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri::test {

/// The manual classification screen over the two services, registered with a recording
/// presenter, the router and the analytics client replaced by doubles.
class ClassificationScreenTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        router = RouterDouble::install();
        analytics = std::make_unique<AnalyticsCapture>();
    }
    void TearDown() override {
        screen.reset();
        RouterDouble::uninstall();
        analytics.reset();
        ViewsTest::TearDown();
    }

    /// Shows a new screen for the countries offered.
    KavriClassificationV2Overlay& show(const std::vector<Offer>& offers) {
        services.offer(offers);
        overlay = std::make_shared<KavriClassificationV2Overlay>(services.classification, services.manual);
        overlay->presenter = presenter;
        screen = std::make_unique<OverlayScreen>(overlay);
        advanceSeconds(0.3);  // the country list opens with an animation
        return *overlay;
    }

    std::shared_ptr<platform::TableView> countries() const { return overlay->countriesTableView.lock(); }
    std::shared_ptr<platform::TableView> documents() const { return overlay->documentsTableView.lock(); }
    std::shared_ptr<platform::TextField> field() const { return overlay->searchField.lock(); }
    bool selectEnabled() const { return overlay->actionButton.lock()->isEnabled(); }

    /// The names of the country rows, as the rows show them.
    std::vector<std::string> countryRows() const {
        std::vector<std::string> names;
        auto table = countries();
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            auto cell =
                std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*table, {0, row}));
            names.push_back(cell->name.lock()->text());
        }
        return names;
    }
    /// Each section of the document-type list as "header title: row titles" ("-" for no header).
    std::vector<std::string> documentSections() const {
        std::vector<std::string> sections;
        auto table = documents();
        for (int section = 0; section < table->numberOfSections(); ++section) {
            auto header = std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderCell>(
                overlay->viewForHeader(*table, section));
            std::string line = header ? header->titleView.lock()->text() : "-";
            line += ":";
            for (int row = 0; row < table->numberOfRows(section); ++row) {
                auto cell = std::dynamic_pointer_cast<KavriClassificationDocumentTypeCell>(
                    overlay->cellForRow(*table, {section, row}));
                line += " " + cell->titleView.lock()->text();
            }
            sections.push_back(line);
        }
        return sections;
    }
    /// Taps the country row showing `name` and lets the follow-up step run.
    void tapCountry(const std::string& name) {
        const auto names = countryRows();
        const auto found = std::find(names.begin(), names.end(), name);
        ASSERT_NE(found, names.end()) << name;
        ASSERT_TRUE(platform::UiTestDriver::tapRow(countries(), {0, static_cast<int>(found - names.begin())}));
        advanceSeconds(KavriClassificationV2Overlay::TAP_FOLLOW_UP_SECONDS);
    }
    void tapSelect() {
        ASSERT_TRUE(platform::UiTestDriver::tap(overlay->actionButton.lock()));
        advanceSeconds(0.3);  // the change of mode is animated
    }

    ClassificationServices services;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<RouterDouble> router;
    std::unique_ptr<AnalyticsCapture> analytics;
    std::shared_ptr<KavriClassificationV2Overlay> overlay;
    std::unique_ptr<OverlayScreen> screen;
};

}  // namespace kavri::test
