#include <gtest/gtest.h>

#include "ClassificationScreen.hpp"
#include "ProfilePicture.hpp"

namespace kavri {
namespace {

using Type = DocumentType;

// Writes the classification screen in each state at the three phone sizes into
// screen-renders/<profile>/, for a person to look at.
class ClassificationRendersTest : public test::ClassificationScreenTest {};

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
    const char* kind = "screen-renders";
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        useProfile(profile);
        show(offers);
        screen->window->layoutIfNeeded();
        test::writeGalleryPicture(*screen->window, kind, "classification-countries", profile);

        ASSERT_TRUE(platform::UiTestDriver::type(field(), "Aus"));
        screen->window->layoutIfNeeded();
        test::writeGalleryPicture(*screen->window, kind, "classification-search", profile);

        field()->resignFirstResponder();
        tapCountry("Austria");
        tapSelect();
        screen->window->layoutIfNeeded();
        test::writeGalleryPicture(*screen->window, kind, "classification-types-collapsed", profile);

        show(offers);
        tapCountry("Germany");
        tapSelect();
        auto identity = documents()->rectForHeader(2);
        ASSERT_TRUE(platform::UiTestDriver::tapAt(*documents(), {identity.midX(), identity.midY()}));
        screen->window->layoutIfNeeded();
        test::writeGalleryPicture(*screen->window, kind, "classification-types-expanded", profile);
    }
}

}  // namespace
}  // namespace kavri
