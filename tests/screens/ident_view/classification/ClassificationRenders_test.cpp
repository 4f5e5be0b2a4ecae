/*
 * Drives one screen through four states on each profile: the full country list, a search for
 * "Aus", Austria's collapsed document types, and Germany's types with one group opened. After each
 * state it writes a picture and checks what the picture shows. The texts are imported so the
 * pictures read with real wording. The offers include a lowercase "austral test" that the search
 * for "Aus" should also catch. Each button check reads the picture that write kept, so write has
 * to come first in each state.
 */
#include <gtest/gtest.h>

#include "ClassificationScreen.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using Type = DocumentType;

// Writes the classification screen in each state at the three phone sizes into
// screen-renders/<profile>/, for a person to look at, and checks in each picture what that person
// looks for: the texts, the lists that are shown and those that are not, and the select button in
// the safe area, greyed out until a country is chosen.
class ClassificationRendersTest : public test::ClassificationScreenTest {
protected:
    void write(const char* name, const platform::DeviceProfile& profile) {
        // Lays the window out first, so both the saved picture and the kept one show the latest
        // state.
        screen->window->layoutIfNeeded();
        test::writeGalleryPicture(*screen->window, "screen-renders", name, profile);
        // Kept for expectSelectSeen, which checks the select button's fill in this picture rather
        // than in a fresh one.
        picture = test::pictureOf(*screen->window);
    }
    void expectSeen(const platform::DeviceProfile& profile, std::initializer_list<std::string> texts) {
        test::expectTextsSeen(*screen->window, texts, profile);
    }
    void expectNotSeen(std::initializer_list<std::string> texts) { test::expectTextsNotSeen(*screen->window, texts); }
    // Checks that the select button is drawn in the safe area in the given role's colour;
    // Button_Disabled stands for the greyed-out state.
    void expectSelectSeen(KavriStyle::Color fill, const platform::DeviceProfile& profile) {
        test::expectButtonSeen(*screen->window, *picture, *overlay->actionButton.lock(), KavriStyle::color(fill),
                               profile);
    }

    std::shared_ptr<platform::Image> picture;
};

TEST_F(ClassificationRendersTest, WritesTheCountryListSearchAndDocumentTypes) {
    KavriTextService::shared().importTexts({
        {"kavri.platform.classification.idselection.userfeedback",
         "We could not recognise your document. Please tell us which one it is."},
        {"kavri.platform.classification.idselection.select.issuing.country", "Select the issuing country"},
        {"kavri.platform.classification.idselection.select.issuing.country.hint", "Search country"},
        {"kavri.platform.classification.idselection.issuing.country", "Issuing country"},
        {"kavri.platform.classification.idselection.select.idtype", "Select the document type"},
        {"kavri.platform.classification.idselection.button.select", "Select"},
        {"kavri.platform.classification.idselection.idtype.v2.passport", "Passport"},
        {"kavri.platform.classification.idselection.idtype.v2.idcard", "ID card"},
        {"kavri.platform.classification.idselection.idtype.v2.idcard.paper", "Paper ID card"},
        {"kavri.platform.classification.idselection.idtype.v2.dl", "Driving licence"},
        {"kavri.platform.classification.idselection.idtype.v2.residencepermit", "Residence permit card"},
        {"kavri.platform.classification.idselection.typegroup.license.driver", "Driving licence"},
        {"kavri.platform.classification.idselection.typegroup.residence.permit", "Residence permit"},
        {"kavri.platform.classification.idselection.typegroup.id.document", "ID document"},
    });
    const std::vector<test::Offer> offers = {
        {"AT", "Austria", {Type::PASSPORT, Type::IDCARD, Type::DRIVERS_LICENSE}},
        {"BE", "Belgium", {Type::IDCARD, Type::PASSPORT}},
        {"DE",
         "Germany",
         {Type::PASSPORT, Type::IDCARD, Type::IDCARD_PAPER, Type::DRIVERS_LICENSE, Type::RESIDENCE_PERMIT}},
        {"FR", "France", {Type::PASSPORT, Type::IDCARD}},
        {"IE", "Ireland", {Type::PASSPORT}},
        {"IT", "Italy", {Type::PASSPORT, Type::IDCARD}},
        {"NL", "Netherlands", {Type::PASSPORT, Type::IDCARD}},
        {"PL", "Poland", {Type::PASSPORT, Type::IDCARD}},
        {"XA", "austral test", {Type::PASSPORT}},
    };
    // The same text as the imported feedback key, checked in both the country state and the type
    // state.
    const std::string feedback = "We could not recognise your document. Please tell us which one it is.";
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        show(offers);
        write("classification-countries", profile);
        expectSeen(profile, {feedback, "Select the issuing country", "Search country", "Austria", "Belgium"});
        test::expectSeenInSafeArea(*screen->window, *countries(), profile);
        // No country is chosen yet, so the select button is greyed out.
        expectSelectSeen(KavriStyle::Color::Button_Disabled, profile);

        ASSERT_TRUE(platform::UiTestDriver::type(field(), "Aus"));
        write("classification-search", profile);
        // The search ignores case, so "Aus" keeps "austral test" as well as Austria.
        expectSeen(profile, {"Aus", "Austria", "austral test"});
        expectNotSeen({"Belgium", "Germany"});
        expectSelectSeen(KavriStyle::Color::Button_Disabled, profile);

        // Gives up keyboard focus before the row is tapped.
        field()->resignFirstResponder();
        tapCountry("Austria");
        tapSelect();
        write("classification-types-collapsed", profile);
        // The chosen country in the field, its document types instead of the country list.
        expectSeen(profile, {feedback, "Issuing country", "Austria", "Select the document type", "Passport",
                             "Driving licence", "ID document"});
        // Austria's ID card sits in the collapsed ID document group, so its row text is not drawn;
        // the country caption has given way to the chosen country in the field.
        expectNotSeen({"Select the issuing country", "ID card", "austral test"});
        test::expectSeenInSafeArea(*screen->window, *documents(), profile);

        // A fresh screen, so the Germany state starts again from the country list.
        show(offers);
        tapCountry("Germany");
        tapSelect();
        // Header 2 is Germany's residence permit group. Passport comes first without a header,
        // then the driving licence group, the residence permit group, and last the ID document
        // group.
        auto identity = documents()->rectForHeader(2);
        ASSERT_TRUE(platform::UiTestDriver::tapAt(*documents(), {identity.midX(), identity.midY()}));
        write("classification-types-expanded", profile);
        // The opened group shows its document type under its header.
        expectSeen(profile, {"Germany", "Passport", "Residence permit", "Residence permit card", "ID document"});
        // Paper ID card stays hidden because its ID document group remains closed.
        expectNotSeen({"Austria", "Paper ID card"});
    }
}

}  // namespace
}  // namespace kavri
