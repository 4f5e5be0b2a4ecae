#include <gtest/gtest.h>

#include "DataInputFormFixture.hpp"
#include "ProfilePicture.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {
namespace {

/// Draws the data-input form (with its close cross, as the presenter shows it) empty, filled,
/// and with the picker open before and after a search, at the three phone profiles into
/// screen-renders/<profile>/ below the working folder, for a person to look at.
class DataInputRendersTest : public test::DataInputFormTest {};

TEST_F(DataInputRendersTest, EveryStateAtEveryProfile) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.utilityBill.userInput.header",
          "Please enter the details shown on your utility bill"},
         {"address.street", "Street and house number"},
         {"address.zip", "Postcode"},
         {"address.city", "City"},
         {"kavri.platform.documentcapture.v2.userInput.continueButton", "Continue"}});
    const std::vector<test::FieldSpec> fields = {
        {"street", "address.street"},
        {"zip", "address.zip", false},
        {"city",
         "address.city",
         true,
         true,
         {{"Oberhausen", "OB"}, {"Bern", "BE"}, {"Berlin", "B"}, {"Hamburg", "HH"}, {"Munich", "M"}, {"Bonn", "BN"}}}};
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        serverAsks(fields);
        overlay = std::make_shared<KavriDocumentDataInputOverlay>(start, input);
        auto composite = std::make_shared<KavriCompositeOverlay>(
            std::vector<std::shared_ptr<KavriOverlayView>>{overlay, std::make_shared<KavriAbortOverlay>()});
        test::OverlayScreen shown(composite);
        const auto draw = [&](const std::string& name) {
            shown.window->layoutIfNeeded();
            test::writeGalleryPicture(*shown.window, "screen-renders", "data-input-" + name, profile);
        };
        draw("empty");

        type(0, "Hauptstrasse 12");
        type(1, "10115");
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 2}));
        draw("picker-open");
        ASSERT_TRUE(platform::UiTestDriver::type(overlay->optionTextFiled.lock(), "ber"));
        draw("picker-search");
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->optionTableView.lock(), {0, 0}));
        row(1)->textField.lock()->resignFirstResponder();
        draw("filled");
        EXPECT_TRUE(continueEnabled());
        composite->cleanup();
    }
}

}  // namespace
}  // namespace kavri
