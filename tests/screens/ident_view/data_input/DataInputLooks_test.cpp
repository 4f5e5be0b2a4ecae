/*
 * Checks the colours, fonts and corner radii of the data-input form and its option picker at three
 * device profiles. The theme used makes every colour role distinct, so a wrong role shows up as a
 * wrong colour. Each profile pass asks for a street field and a city dropdown, builds a fresh
 * overlay and probes pictures of the window in three states: at rest, while a row is being edited,
 * and with the picker reopened after Berlin was chosen.
 */
#include <gtest/gtest.h>

#include "DataInputFormFixture.hpp"
#include "LookProbe.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using platform::UiTestDriver;
using Role = KavriStyle::Color;

/// The data-input form and its option picker on a window of each profile, in a theme whose
/// roles all differ.
class DataInputLooksTest : public test::DataInputFormTest {
protected:
    void SetUp() override {
        DataInputFormTest::SetUp();
        // undoDistinctLooks in TearDown reverses this before the base fixture tears down.
        test::useDistinctLooks();
        // The header key is built from the "utilityBill" document type that serverAsks uses by
        // default.
        KavriTextService::shared().importTexts(
            {{"kavri.platform.documentcapture.v2.utilityBill.userInput.header", "Your address"},
             {"address.street", "Street"},
             {"address.city", "City"}});
    }
    void TearDown() override {
        test::undoDistinctLooks();
        DataInputFormTest::TearDown();
    }
    /// A row's title and separator line in their colours, as set and as drawn.
    static void expectRowStyle(const test::LookPicture& picture, const KavriDocumentDataInputCell& row,
                               const platform::Color& titleColour, const platform::Color& lineColour,
                               const char* what) {
        SCOPED_TRACE(what);
        auto title = row.titleLabel.lock();
        test::expectText(picture, *title, titleColour, FontFaces::toFont(FontFace::Regular, title->font().pointSize),
                         "field title");
        auto line = row.separatorLine.lock();
        EXPECT_TRUE(test::sameColour(line->backgroundColor(), lineColour));
        // The set colour and the colour drawn at the line's centre are both checked, so a line
        // whose colour is set but hidden by another view still fails.
        const auto drawn = picture.at(*line, {line->bounds().midX(), line->bounds().midY()});
        EXPECT_TRUE(test::sameColour(drawn, lineColour)) << "separator drawn " << test::describe(drawn);
    }
};

TEST_F(DataInputLooksTest, CardsRowsAndPickerHaveTheirFixedColoursAndRadii) {
    const auto primary = KavriStyle::color(Role::Primary);
    const auto gray2 = KavriStyle::color(Role::Gray2);
    // The form card and the picker card both use this colour.
    const auto cardColour = UIColorExtension::fromHex(0xDEDEDE);  // a fixed colour, not a role
    const std::vector<test::FieldSpec> fields = {
        {"street", "address.street"},
        {"city", "address.city", true, true, {{"Bern", "BE"}, {"Berlin", "B"}, {"Hamburg", "HH"}}}};
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        serverAsks(fields);
        // A fresh overlay for each profile reads the reply just given and lays out for that
        // profile.
        overlay = std::make_shared<KavriDocumentDataInputOverlay>(start, input);
        show();
        {
            const test::LookPicture picture(*screen->window);
            test::expectRoundedFill(picture, *overlay->addressContentView.lock(), cardColour, 8, "form card");
            auto title = overlay->addressTitleLabel.lock();
            test::expectText(picture, *title, KavriStyle::color(Role::Primary_Header),
                             FontFaces::toFont(FontFace::Regular, title->font().pointSize), "form title");
            // Rows at rest: the title in #878787 and the line in Gray2; a dropdown row's arrow in
            // Gray2.
            expectRowStyle(picture, *row(0), UIColorExtension::fromHex(0x878787), gray2, "row at rest");
            auto arrow = row(1)->rightIcon.lock();
            EXPECT_FALSE(arrow->isHidden());
            EXPECT_TRUE(picture.shows(*arrow, gray2)) << "the dropdown arrow in Gray2";
        }

        // The row being typed in: title and line in Primary.
        ASSERT_TRUE(UiTestDriver::tap(row(0)->textField.lock()));
        expectRowStyle(test::LookPicture(*screen->window), *row(0), primary, primary, "row while editing");
        // Ends editing so the pick below starts with no keyboard.
        row(0)->textField.lock()->resignFirstResponder();

        // The picker, opened again after a pick: the chosen option in Primary with its check
        // mark, the others in #323232 without.
        pick(1, "Berlin");
        // 0.5 seconds is longer than the 0.3-second slide, so the picker is fully gone before row
        // 1 is tapped to reopen it, and fully in before the picture is taken.
        advanceSeconds(0.5);
        ASSERT_TRUE(UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 1}));
        advanceSeconds(0.5);
        const test::LookPicture picture(*screen->window);
        test::expectRoundedFill(picture, *overlay->optionContentView.lock(), cardColour, 8, "picker card");
        auto subtitle = overlay->optionSubTitleLabel.lock();
        test::expectText(picture, *subtitle, KavriStyle::color(Role::Text),
                         FontFaces::toFont(FontFace::Regular, subtitle->font().pointSize), "picker subtitle");
        auto search = overlay->optionTextFiled.lock();
        EXPECT_TRUE(picture.shows(*search->rightView(), primary)) << "the search icon in Primary";
        auto options = overlay->optionTableView.lock();
        // The three options, in the server's order: Bern, Berlin, Hamburg.
        for (int index = 0; index < 3; ++index) {
            auto option = std::dynamic_pointer_cast<KavriClassificationCountryCell>(options->cellForRow({0, index}));
            ASSERT_TRUE(option) << index;
            auto name = option->name.lock();
            const bool chosen = name->text() == "Berlin";
            SCOPED_TRACE(name->text());
            test::expectText(picture, *name, chosen ? primary : UIColorExtension::fromHex(0x323232), name->font(),
                             "option");
            auto check = option->imageCheck.lock();
            EXPECT_EQ(check->isHidden(), !chosen);
            // The check mark is drawn in Confirmation only on the chosen row; on the others it is
            // hidden, so that colour must not show there.
            EXPECT_EQ(picture.shows(*check, KavriStyle::color(Role::Confirmation)), chosen);
        }
        // Each pass ends without a screen, so the next profile starts fresh.
        hide();
    }
}

}  // namespace
}  // namespace kavri
