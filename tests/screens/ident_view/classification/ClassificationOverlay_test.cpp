/*
 * Exercises the older manual classification overlay. It lists countries in a full-height card and,
 * after a country tap, shrinks the card to that country's document types with a proceed button.
 * OlderClassificationTest offers Belgium with two types and Ireland with one, drives taps through
 * the UI driver, and advances the manual clock past each tap's follow-up step and animation before
 * checking. Sending goes through the fixture's sender double. Its connected flag decides whether
 * proceeding sends the choice or the router double counts a no-connection popup.
 */
#include <gtest/gtest.h>

#include "AnalyticsCapture.hpp"
#include "ClassificationFixture.hpp"
#include "OverlayTestSupport.hpp"
#include "ProfilePicture.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "screens/ident_view/classification/KavriClassificationOverlay.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri {
namespace {

using Type = DocumentType;

class OlderClassificationTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Installed for every test so that no-connection popups can be counted. TearDown drops the
        // screen before uninstalling it.
        router = test::RouterDouble::install();
    }
    void TearDown() override {
        screen.reset();
        test::RouterDouble::uninstall();
        ViewsTest::TearDown();
    }
    void show() {
        // Row 0 is Belgium, with two types, and row 1 is Ireland, with one; the tests refer to
        // them by these indices.
        services.offer({{"BE", "Belgium", {Type::IDCARD, Type::PASSPORT}}, {"IE", "Ireland", {Type::PASSPORT}}});
        overlay = std::make_shared<KavriClassificationOverlay>(services.classification, services.manual);
        overlay->presenter = presenter;
        screen = std::make_unique<test::OverlayScreen>(overlay);
        // Lets the opening animation finish before any test looks at the views.
        advanceSeconds(0.3);
    }
    void tapRow(const std::shared_ptr<platform::TableView>& table, int row) {
        ASSERT_TRUE(platform::UiTestDriver::tapRow(table, {0, row}));
        // The tap's follow-up step, then the change of mode it may animate.
        advanceSeconds(KavriClassificationOverlay::TAP_FOLLOW_UP_SECONDS + 0.3);
    }
    bool proceedShown() const { return platform::UiTestDriver::isVisible(*overlay->actionButton.lock()); }
    bool typeChecked(int row) const {
        // Rows of the type list are country cells too; a visible check mark is what marks a type
        // as chosen.
        auto cell = std::dynamic_pointer_cast<KavriClassificationCountryCell>(
            overlay->cellForRow(*overlay->documentsTableView.lock(), {0, row}));
        return !cell->imageCheck.lock()->isHidden();
    }

    test::ClassificationServices services;
    std::shared_ptr<test::RecordingPresenter> presenter = std::make_shared<test::RecordingPresenter>();
    std::shared_ptr<test::RouterDouble> router;
    std::shared_ptr<KavriClassificationOverlay> overlay;
    std::unique_ptr<test::OverlayScreen> screen;
};

TEST_F(OlderClassificationTest, OneTapOnASingleTypeCountryChecksItsTypeAndOffersProceed) {
    show();
    // Before any choice, neither proceed nor the drop-down is offered.
    EXPECT_FALSE(proceedShown());
    EXPECT_TRUE(overlay->buttonDropDown.lock()->isHidden());
    tapRow(overlay->countriesTableView.lock(), 1);  // Ireland
    // Ireland's only type is checked without a second tap, and the country list stops scrolling
    // while the card shows the types.
    EXPECT_EQ(overlay->documentsTableView.lock()->numberOfRows(0), 1);
    EXPECT_TRUE(typeChecked(0));
    EXPECT_TRUE(proceedShown());
    EXPECT_FALSE(overlay->buttonDropDown.lock()->isHidden());
    EXPECT_FALSE(overlay->countriesTableView.lock()->isScrollEnabled);
    // Another country tap is ignored while one is chosen.
    overlay->didSelectRow(*overlay->countriesTableView.lock(), {0, 0});
    EXPECT_EQ(overlay->model.selectedCountryCode(), "IE");
}

TEST_F(OlderClassificationTest, TheDropDownForgetsTheCountryAndTheType) {
    show();
    tapRow(overlay->countriesTableView.lock(), 0);  // Belgium: two types, none chosen
    EXPECT_FALSE(proceedShown());
    tapRow(overlay->documentsTableView.lock(), 1);
    EXPECT_TRUE(typeChecked(1));
    EXPECT_TRUE(proceedShown());

    // Called directly with no sender. The advance lets the change back to the full list finish.
    overlay->onCountryDropDownClick(nullptr);
    advanceSeconds(0.3);
    EXPECT_FALSE(overlay->model.isCountrySelected());
    EXPECT_FALSE(overlay->model.isDocumentSelected());
    EXPECT_FALSE(proceedShown());
    EXPECT_TRUE(overlay->buttonDropDown.lock()->isHidden());
    // Both countries are listed again after the reset.
    EXPECT_EQ(overlay->countriesTableView.lock()->numberOfRows(0), 2);
}

TEST_F(OlderClassificationTest, ProceedWithoutConnectionStaysDisabledUntilTheConnectionChanges) {
    show();
    tapRow(overlay->countriesTableView.lock(), 1);
    // The connection is dropped after the choice, so only proceeding meets it.
    services.sender->connected = false;
    auto proceed = overlay->actionButton.lock();
    ASSERT_TRUE(platform::UiTestDriver::tap(proceed));
    // Proceeding without a connection disables the button, shows one popup and sends nothing.
    EXPECT_FALSE(proceed->isEnabled());
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_TRUE(services.sender->sent().empty());
    EXPECT_FALSE(platform::UiTestDriver::tap(proceed));  // a disabled button does not answer

    // The flag is set before the callback, so the re-enabled button finds a connection when
    // tapped.
    services.sender->connected = true;
    overlay->onNetworkStatusChanged(true);
    ASSERT_TRUE(platform::UiTestDriver::tap(proceed));
    EXPECT_EQ(services.sender->sent().size(), 1u);
    // Ireland offers only PASSPORT, so that is what the manual service records; the overlay then
    // removes itself once through the presenter.
    EXPECT_EQ(services.manual->selectedDocumentType(), Type::PASSPORT);
    EXPECT_EQ(presenter->removed.size(), 1u);
}

TEST_F(OlderClassificationTest, TheCardFillsTheScreenToChooseACountryAndShrinksToTheTypes) {
    // The server's texts, so that the pictures read as a person sees them.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.classification.idselection", "Which document do you have?"},
         {"kavri.platform.classification.idselection.userfeedback", "We could not recognise it."},
         {"kavri.platform.classification.idselection.country", "Issuing country"},
         {"kavri.platform.classification.idselection.idtype", "Document type"},
         {"kavri.platform.classification.idselection.proceed", "Continue"},
         {"kavri.platform.classification.idselection.idtype.passport", "Passport"},
         {"kavri.platform.classification.idselection.idtype.idcard", "Identity card"},
         {"kavri.platform.classification.idselection.idtype.dl", "Driving licence"},
         {"kavri.platform.classification.idselection.idtype.residencepermit", "Residence permit"}});
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        useProfile(profile);
        show();
        const double height = profile.size.height;
        // Profiles of 812 points or taller lose 60 points to the notch; shorter ones lose none.
        const double notch = height >= 812 ? 60 : 0;
        auto card = overlay->constraintPopupHeight.lock();
        // In full mode the card spans the height minus both margins and the notch. At height 812
        // that is 812 minus both margins minus 60.
        EXPECT_EQ(card->constant(), height - overlay->popupTopMargin - overlay->popupBottomMargin - notch);
        EXPECT_EQ(overlay->constraintTopDistance.lock()->constant(), overlay->popupTopMargin);
        test::writeGalleryPicture(*screen->window, "screen-renders", "older-classification-countries", profile);

        tapRow(overlay->countriesTableView.lock(), 0);
        const double shortHeight = card->constant();
        EXPECT_LT(shortHeight, height - 100);
        // The space the card gives up moves into its top distance, which takes the whole height
        // minus the card, both margins and the notch.
        EXPECT_EQ(overlay->constraintTopDistance.lock()->constant(),
                  height - shortHeight - overlay->popupTopMargin - overlay->popupBottomMargin - notch);
        // The search field collapses to no height once the types are shown.
        EXPECT_EQ(overlay->searchFieldHeight.lock()->constant(), 0);
        test::writeGalleryPicture(*screen->window, "screen-renders", "older-classification-types", profile);
    }
}

TEST_F(OlderClassificationTest, NothingOfTheTypeSelectorShowsWhileChoosingTheCountry) {
    useProfile(platform::DeviceProfile::small());
    show();
    auto window = screen->window;
    // The type selector has no height in full mode; its divider and caption sit just inside the
    // card's lower edge, where they would peek out unless the selector clips them.
    platform::Rect area = overlay->separator.lock()->convertRect(overlay->separator.lock()->bounds(), window.get());
    const auto caption = overlay->titleDocumentList.lock();
    const auto captionArea = caption->convertRect(caption->bounds(), window.get());
    // The probed band runs from the separator's top to the caption's bottom, in window
    // coordinates.
    area.size.height = captionArea.maxY() - area.minY();
    const auto picture = platform::Renderer::render(*window, 1);
    int drawn = 0;
    // Walks the band's point coordinates and reads the pixel at each one directly.
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            const auto colour = picture->pixel(x, y);
            // A pixel counts as drawn when it is mostly opaque and its red channel is below 0.9,
            // so white and near-white background passes while darker divider or text pixels do
            // not.
            if (colour.alpha > 0.5 && colour.red < 0.9) ++drawn;
        }
    }
    EXPECT_EQ(drawn, 0) << "pixels of the type selector in " << area.minY() << ".." << area.maxY();
}

}  // namespace
}  // namespace kavri
