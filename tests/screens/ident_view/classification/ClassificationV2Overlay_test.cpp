/*
 * Tests the newer manual classification overlay through the shared screen fixture. It covers the
 * country list with flags and search, when Select is enabled, how a country's types are grouped
 * and collapsed, how the search field behaves once types are shown, and what a type tap sends.
 * ClassificationV2Test imports the type and group texts and collects only the manual
 * classification requests among the sender's messages. It chooses a type by tapping its row and
 * running the tap's follow-up step on the manual clock. Changing mode takes a tap on Select, and
 * each show builds a fresh overlay.
 */
#include <gtest/gtest.h>

#include "ClassificationScreen.hpp"
#include "networking/websockets/ManualClassificationRequest.hpp"
#include "screens/ident_view/classification/KavriClassificationV2Overlay.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using Type = DocumentType;
using test::Offer;

class ClassificationV2Test : public test::ClassificationScreenTest {
protected:
    void SetUp() override {
        ClassificationScreenTest::SetUp();
        // No text is imported for the paper ID card, so its row falls back to its key with the
        // dots turned into underscores, as the grouping test expects.
        KavriTextService::shared().importTexts({
            {"kavri.platform.classification.idselection.idtype.v2.passport", "Passport"},
            {"kavri.platform.classification.idselection.idtype.v2.idcard", "ID card"},
            {"kavri.platform.classification.idselection.idtype.v2.paperdl", "Paper licence"},
            {"kavri.platform.classification.idselection.idtype.v2.dl", "Licence"},
            {"kavri.platform.classification.idselection.idtype.v2.residencepermit", "Permit"},
            {"kavri.platform.classification.idselection.typegroup.license.driver", "Driving"},
            {"kavri.platform.classification.idselection.typegroup.residence.permit", "Residence"},
            {"kavri.platform.classification.idselection.typegroup.id.document", "Identity"},
        });
    }
    // Skips every other message the sender carried, so the counts below cover only manual choices.
    std::vector<std::shared_ptr<const ManualClassificationRequest>> requests() const {
        std::vector<std::shared_ptr<const ManualClassificationRequest>> sent;
        for (const auto& request : services.sender->sent()) {
            if (auto choice = std::dynamic_pointer_cast<const ManualClassificationRequest>(request)) {
                sent.push_back(choice);
            }
        }
        return sent;
    }
    /// Taps the type row at `row` of `section` and lets the follow-up step run.
    void chooseType(int section, int row) {
        ASSERT_TRUE(platform::UiTestDriver::tapRow(documents(), {section, row}));
        advanceSeconds(KavriClassificationV2Overlay::TAP_FOLLOW_UP_SECONDS);
    }
};

// Offered out of order and with one lowercase name. The screen lists them as Austria, Belgium,
// austral test, which is both the order of the codes AT, BE, XA and the byte order of the names.
const std::vector<Offer> kThree = {{"BE", "Belgium", {Type::IDCARD, Type::PASSPORT}},
                                   {"XA", "austral test", {Type::PASSPORT}},
                                   {"AT", "Austria", {Type::PASSPORT, Type::IDCARD, Type::DRIVERS_LICENSE}}};

TEST_F(ClassificationV2Test, ListsTheCountriesInOrderWithTheirFlagsAndFiltersThemAsTheUserTypes) {
    show(kThree);
    EXPECT_TRUE(overlay->isSelectingCountry());
    EXPECT_EQ(countryRows(), (std::vector<std::string>{"Austria", "Belgium", "austral test"}));
    auto austria = std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*countries(), {0, 0}));
    EXPECT_EQ(austria->imageCheck.lock()->image()->pngData(),
              KavriBundleHelper::shared().image("country_at")->pngData());
    auto unknown = std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*countries(), {0, 2}));
    EXPECT_EQ(unknown->imageCheck.lock()->image(), nullptr);  // no flag for XA: nothing, not the check mark

    // The search ignores case, but the field keeps the text as typed.
    ASSERT_TRUE(platform::UiTestDriver::type(field(), "AUS"));
    EXPECT_EQ(countryRows(), (std::vector<std::string>{"Austria", "austral test"}));
    EXPECT_EQ(field()->text(), "AUS");
    // Three deletions empty the field, which brings every country back.
    field()->deleteBackward();
    field()->deleteBackward();
    field()->deleteBackward();
    EXPECT_EQ(countryRows(), (std::vector<std::string>{"Austria", "Belgium", "austral test"}));
    ASSERT_TRUE(platform::UiTestDriver::type(field(), "bel"));
    EXPECT_EQ(countryRows(), (std::vector<std::string>{"Belgium"}));
    // Typing appends, so the filter becomes "belx" and matches nothing.
    ASSERT_TRUE(platform::UiTestDriver::type(field(), "x"));
    EXPECT_EQ(countryRows(), std::vector<std::string>{});
}

TEST_F(ClassificationV2Test, TheSearchFieldIconStaysClearOfTheFieldsRoundedEnd) {
    show(kThree);
    // The icon in field coordinates, whether the right view is the icon or holds it.
    auto iconFrame = [this] {
        auto right = field()->rightView();
        std::shared_ptr<platform::View> icon = right;
        // A right view that is not itself an image view is taken as a container whose first
        // subview is the icon.
        if (!std::dynamic_pointer_cast<platform::ImageView>(right) && !right->subviews().empty()) {
            icon = right->subviews().front();
        }
        return icon->convertRect(icon->bounds(), field().get());
    };
    // The icon's right edge must stay left of where the rounded end begins, that is, the field
    // width minus the corner radius.
    const double corner = field()->layer()->cornerRadius;
    screen->window->layoutIfNeeded();
    EXPECT_GT(iconFrame().width(), 0);
    EXPECT_LE(iconFrame().maxX(), field()->bounds().width() - corner);
    // The edit icon that replaces it once a country is chosen sits the same way.
    tapCountry("Austria");
    screen->window->layoutIfNeeded();
    EXPECT_LE(iconFrame().maxX(), field()->bounds().width() - corner);
}

TEST_F(ClassificationV2Test, SelectOpensOnceACountryIsChosenAndFollowsTheConnection) {
    // An empty offer: no rows, and select starts disabled.
    show({});
    EXPECT_EQ(countryRows(), std::vector<std::string>{});
    EXPECT_FALSE(selectEnabled());
    overlay->onNetworkStatusChanged(true);  // a connection change sets it, chosen or not
    EXPECT_TRUE(selectEnabled());

    show(kThree);
    EXPECT_FALSE(selectEnabled());
    // Belgium is row 1 in the sorted list; tapping it both chooses it and enables select.
    tapCountry("Belgium");
    EXPECT_TRUE(selectEnabled());
    EXPECT_EQ(overlay->model.selectedCountryCode(), "BE");
    EXPECT_FALSE(overlay->model.isDocumentSelected());  // two types: none chosen yet
    // The chosen row is marked by its colour; the screen stays in full mode.
    auto chosen = std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*countries(), {0, 1}));
    EXPECT_EQ(chosen->name.lock()->textColor(), KavriStyle::color(KavriStyle::Color::Primary));
    EXPECT_TRUE(overlay->isSelectingCountry());
    // Losing the connection disables select again, even with a country chosen.
    overlay->onNetworkStatusChanged(false);
    EXPECT_FALSE(selectEnabled());

    // A search that matches nothing keeps the choice.
    ASSERT_TRUE(platform::UiTestDriver::type(field(), "zz"));
    EXPECT_EQ(overlay->model.selectedCountryCode(), "BE");
}

TEST_F(ClassificationV2Test, ASingleTypeCountryChoosesItsTypeAndListsItAloneWithoutHeader) {
    show(kThree);
    tapCountry("austral test");
    // The only type is chosen together with the country, before Select is tapped.
    EXPECT_EQ(overlay->model.selectedDocumentType(), Type::PASSPORT);
    tapSelect();
    EXPECT_FALSE(overlay->isSelectingCountry());
    EXPECT_EQ(documentSections(), (std::vector<std::string>{"-: Passport"}));
    // The single section has no header, so its header takes no height.
    EXPECT_EQ(documents()->rectForHeader(0).size.height, 0);
}

TEST_F(ClassificationV2Test, TypesAreGroupedInTheFixedOrderWithTheGroupsBelowPassportCollapsed) {
    // Offered with an UNKNOWN type and with passport last, to show the fixed order and that
    // unknown types are dropped.
    show({{"DE",
           "Germany",
           {Type::IDCARD_PAPER, Type::RESIDENCE_PERMIT, Type::UNKNOWN, Type::DRIVERS_LICENSE_PAPER, Type::IDCARD,
            Type::PASSPORT}}});
    tapCountry("Germany");
    tapSelect();
    // Passport leads in its own section without a header, and every group starts with none of its
    // rows shown.
    EXPECT_EQ(documentSections(), (std::vector<std::string>{"-: Passport", "Driving:", "Residence:", "Identity:"}));
    for (int section = 1; section < 4; ++section) {
        auto header = std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderCell>(
            overlay->viewForHeader(*documents(), section));
        // A collapsed group shows the right arrow and keeps a visible header height.
        EXPECT_EQ(header->rightImageView.lock()->image()->pngData(),
                  KavriBundleHelper::shared().image("arrow-right")->pngData());
        EXPECT_GT(documents()->rectForHeader(section).size.height, 0);
    }

    // A tap on a header opens its group, with its types in the group's order.
    auto identity = documents()->rectForHeader(3);
    // The header rect is in content coordinates, so the content offset is subtracted to tap where
    // the header sits on screen.
    ASSERT_TRUE(platform::UiTestDriver::tapAt(*documents(),
                                              {identity.midX(), identity.midY() - documents()->contentOffset().y}));
    // The opened Identity group lists ID card before the paper card, though the paper card was
    // offered first.
    EXPECT_EQ(documentSections(),
              (std::vector<std::string>{
                  "-: Passport", "Driving:", "Residence:",
                  "Identity: ID card kavri_platform_classification_idselection_idtype_v2_idcard_paper"}));
    // Opening the group reloads it with a fade, and its header arrow turns down.
    EXPECT_EQ(documents()->reloadAnimations().back(), platform::TableViewRowAnimation::fade);
    auto header =
        std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderCell>(overlay->viewForHeader(*documents(), 3));
    EXPECT_EQ(header->rightImageView.lock()->image()->pngData(),
              KavriBundleHelper::shared().image("arrow-down")->pngData());

    // Choosing another country rebuilds the groups: the open group is closed again.
    show({{"DE", "Germany", {Type::IDCARD, Type::DRIVERS_LICENSE_PAPER}}, {"FR", "France", {Type::IDCARD}}});
    tapCountry("Germany");
    tapSelect();
    EXPECT_EQ(documentSections(), (std::vector<std::string>{"Driving:", "Identity:"}));
}

TEST_F(ClassificationV2Test, ACountryWithoutKnownTypesListsNothing) {
    // UNKNOWN types are dropped, so a country offering only those yields no sections at all.
    show({{"XX", "Nowhere", {Type::UNKNOWN, Type::UNKNOWN}}});
    tapCountry("Nowhere");
    tapSelect();
    EXPECT_EQ(documents()->numberOfSections(), 0);
}

TEST_F(ClassificationV2Test, InShortModeTypingIsRefusedUntilATouchBringsTheSearchBack) {
    show(kThree);
    // The search "b" matches only Belgium, and it stays applied later on.
    ASSERT_TRUE(platform::UiTestDriver::type(field(), "b"));
    tapCountry("Belgium");
    tapSelect();
    // Once the types are shown, the field carries the chosen country's name.
    EXPECT_EQ(field()->text(), "Belgium");
    EXPECT_TRUE(platform::UiTestDriver::isVisible(*overlay->documentTypeSelectorView.lock()));
    EXPECT_FALSE(platform::UiTestDriver::isVisible(*overlay->countrySelectorView.lock()));

    // The delegate turns every edit down while the types are shown.
    EXPECT_FALSE(overlay->textFieldShouldChangeCharacters(*field(), {7, 0}, "x"));
    EXPECT_EQ(field()->text(), "Belgium");

    // A touch on the field returns to the countries; the field keeps the name, the list the
    // last search's result.
    ASSERT_TRUE(platform::UiTestDriver::tap(field()));
    // Waits out the animated return to full mode.
    advanceSeconds(0.3);
    EXPECT_TRUE(overlay->isSelectingCountry());
    EXPECT_EQ(field()->text(), "Belgium");
    // Still filtered by "b", the last search, though the field now reads Belgium.
    EXPECT_EQ(countryRows(), (std::vector<std::string>{"Belgium"}));
    EXPECT_TRUE(platform::UiTestDriver::isVisible(*overlay->countrySelectorView.lock()));
    // Editing is accepted again in full mode and appends to the name.
    EXPECT_TRUE(platform::UiTestDriver::type(field(), "x"));
    EXPECT_EQ(field()->text(), "Belgiumx");
}

TEST_F(ClassificationV2Test, ATypeTapSendsTheChoiceWhenConnectedAndClosesTheScreen) {
    show(kThree);
    tapCountry("Austria");
    tapSelect();
    // The connection is lost after the types are reached, so only the type tap meets it.
    services.sender->connected = false;
    chooseType(0, 0);
    // Without a connection: nothing sent, the popup, the types still shown.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(overlay->isSelectingCountry());
    EXPECT_TRUE(presenter->removed.empty());

    services.sender->connected = true;
    // The same row again, now with a connection.
    chooseType(0, 0);
    ASSERT_EQ(requests().size(), 1u);
    // The request carries the chosen country code and the tapped type, passport at row 0 of
    // Austria's first section.
    EXPECT_EQ(requests()[0]->data->documentCountryCode, "AT");
    EXPECT_EQ(requests()[0]->data->documentType, Type::PASSPORT);
    // The manual service is left running after the choice is sent.
    EXPECT_EQ(services.manual->getOwnState(), ServiceState::RUNNING);
    EXPECT_EQ(presenter->removed.size(), 1u);
    // The events must match in exactly this order, with nothing extra.
    EXPECT_EQ(
        analytics->events(),
        (std::vector<std::string>{"ID_Selection screen shown", "TS_ID selection Screen", "ID_Selection_Continue button",
                                  "ID_Selection_Continue button", "Manual Classification finished*"}));
}

TEST_F(ClassificationV2Test, ATypeTapOfAScreenThatHasGoneSendsNothing) {
    show(kThree);
    tapCountry("austral test");
    tapSelect();
    // The tap lands, but its follow-up step has not run yet.
    ASSERT_TRUE(platform::UiTestDriver::tapRow(documents(), {0, 0}));
    // Held weakly, to show that nothing keeps the overlay alive once the test drops it, not even
    // the pending step.
    std::weak_ptr<KavriOverlayView> gone = overlay;
    screen.reset();
    overlay.reset();
    EXPECT_TRUE(gone.expired());
    // Running the pending step now must find the overlay gone and send nothing.
    advanceSeconds(KavriClassificationV2Overlay::TAP_FOLLOW_UP_SECONDS);
    EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace kavri
