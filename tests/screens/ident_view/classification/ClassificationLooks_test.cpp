/*
 * Checks the colours, corner radii and fonts the manual classification screen draws on the small,
 * medium and tall device profiles. It looks first while a country is being chosen, then after
 * Select switches the screen to the document types. Each check reads a rendered picture of the
 * window. Because the fixture gives every colour role its own value, a view painted with the wrong
 * role fails.
 */
#include <gtest/gtest.h>

#include "ClassificationScreen.hpp"
#include "LookProbe.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using Role = KavriStyle::Color;
using Type = DocumentType;

/// The manual classification screen on a window of each profile, in a theme whose roles all
/// differ.
class ClassificationLooksTest : public test::ClassificationScreenTest {
protected:
    void SetUp() override {
        ClassificationScreenTest::SetUp();
        test::useDistinctLooks();
    }
    void TearDown() override {
        test::undoDistinctLooks();
        ClassificationScreenTest::TearDown();
    }
};

TEST_F(ClassificationLooksTest, FixedColoursRadiiAndTextLooksInBothModes) {
    const auto primary = KavriStyle::color(Role::Primary);
    const auto fieldColour = UIColorExtension::fromHex(0xEEEEEE);  // a fixed colour, not a role
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        show({{"AT", "Austria", {Type::PASSPORT, Type::IDCARD}}, {"BE", "Belgium", {Type::IDCARD}}});
        tapCountry("Belgium");
        {
            const test::LookPicture picture(*screen->window);
            test::expectText(picture, *overlay->feedBackLabel.lock(), KavriStyle::color(Role::Primary_Header),
                             FontFaces::toFont(FontFace::Regular, profile.size.height < 569 ? 18 : 20.01), "feedback");
            auto caption = overlay->titleCountryList.lock();
            test::expectText(picture, *caption, primary,
                             FontFaces::toFont(FontFace::Regular, caption->font().pointSize), "country caption");
            // Both the list and the search field must show the fixed colour with a 10-point corner
            // radius.
            test::expectRoundedFill(picture, *countries(), fieldColour, 10, "country list");
            test::expectRoundedFill(picture, *field(), fieldColour, 10, "search field");
            EXPECT_TRUE(picture.shows(*field()->rightView(), primary)) << "the search icon in Primary";
            // The chosen country in Primary, the other in Text.
            const auto rowName = [this](int row) {
                auto cell =
                    std::dynamic_pointer_cast<KavriClassificationCountryCell>(countries()->cellForRow({0, row}));
                return cell ? cell->name.lock() : nullptr;
            };
            // Row 0 is Austria and row 1 is Belgium, the tapped country.
            auto austria = rowName(0);
            auto belgium = rowName(1);
            ASSERT_TRUE(austria && belgium);
            test::expectText(picture, *belgium, primary, belgium->font(), "chosen country");
            test::expectText(picture, *austria, KavriStyle::color(Role::Text), austria->font(), "other country");
        }

        tapSelect();
        const test::LookPicture picture(*screen->window);
        auto caption = overlay->titleDocumentList.lock();
        // Again only face and colour count, since the caption's own size is passed back in.
        test::expectText(picture, *caption, primary, FontFaces::toFont(FontFace::Regular, caption->font().pointSize),
                         "document-type caption");
        EXPECT_TRUE(picture.shows(*field()->rightView(), primary)) << "the edit icon in Primary";
    }
}

}  // namespace
}  // namespace kavri
