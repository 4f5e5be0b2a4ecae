#include <gtest/gtest.h>

#include "DataInputFormFixture.hpp"
#include "OverlayShowing.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

/// Draws the data-input form (with its close cross, as the presenter shows it) empty, filled,
/// and with the picker open before and after a search, at the three phone profiles into
/// screen-renders/<profile>/ below the working folder, for a person to look at, and checks in
/// each picture what that person looks for: the texts and values of the panel shown, none of the
/// other, and its button in the safe area, greyed out until it can be used.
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
        std::shared_ptr<platform::Image> picture;
        const auto draw = [&](const std::string& name) {
            shown.window->layoutIfNeeded();
            test::writeGalleryPicture(*shown.window, "screen-renders", "data-input-" + name, profile);
            picture = test::pictureOf(*shown.window);
        };
        const auto expectSeen = [&](std::initializer_list<std::string> texts) {
            test::expectTextsSeen(*shown.window, texts, profile);
        };
        const auto expectNotSeen = [&](std::initializer_list<std::string> texts) {
            test::expectTextsNotSeen(*shown.window, texts);
        };
        const auto expectButtonSeen = [&](const std::weak_ptr<KavriPrimaryButton>& button, KavriStyle::Color fill) {
            test::expectButtonSeen(*shown.window, *picture, *button.lock(), KavriStyle::color(fill), profile);
        };
        const std::string title = "Please enter the details shown on your utility bill";
        draw("empty");
        expectSeen({title, "Street and house number", "Postcode", "City", "Continue"});
        expectButtonSeen(overlay->addressBottomButton, KavriStyle::Color::Button_Disabled);
        test::expectSeenInSafeArea(*shown.window, *test::closeCrossOf(*composite), profile);
        EXPECT_FALSE(platform::UiTestDriver::isVisible(*overlay->overlayView.lock())) << "no veil before sending";

        type(0, "Hauptstrasse 12");
        type(1, "10115");
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 2}));
        advanceSeconds(pickerSeconds);  // slid in
        draw("picker-open");
        // The picker over the form: the field's name and every option, its button usable.
        expectSeen({"City", "Oberhausen", "Bern", "Berlin", "Hamburg"});
        expectNotSeen({title, "Hauptstrasse 12"});
        test::expectSeenInSafeArea(*shown.window, *overlay->optionTitleLabel.lock(), profile);
        expectButtonSeen(overlay->optionBottomButton, KavriStyle::Color::Primary_Button);
        ASSERT_TRUE(platform::UiTestDriver::type(overlay->optionTextFiled.lock(), "ber"));
        draw("picker-search");
        expectSeen({"ber", "Bern", "Berlin"});
        expectNotSeen({"Oberhausen", "Hamburg", "Munich"});
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->optionTableView.lock(), {0, 0}));
        row(1)->textField.lock()->resignFirstResponder();
        draw("filled");
        // The form again with every value, ready to send.
        expectSeen({title, "Hauptstrasse 12", "10115", "Berlin", "Continue"});
        expectNotSeen({"Bern"});
        expectButtonSeen(overlay->addressBottomButton, KavriStyle::Color::Primary_Button);
        EXPECT_TRUE(continueEnabled());
        composite->cleanup();
    }
}

}  // namespace
}  // namespace kavri
