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
    std::unique_ptr<test::LookPicture> draw() const {
        screen->window->layoutIfNeeded();
        return std::make_unique<test::LookPicture>(*screen->window);
    }
    /// The fixed #EEEEEE background with corners of radius 10, as set and as drawn.
    static void expectFieldLook(const test::LookPicture& picture, const platform::View& view, const char* what) {
        SCOPED_TRACE(what);
        const auto colour = UIColorExtension::fromHex(0xEEEEEE);
        EXPECT_TRUE(test::sameColour(view.backgroundColor(), colour));
        EXPECT_EQ(view.layer()->cornerRadius, 10);
        const auto bounds = view.bounds();
        const auto fill = picture.at(view, {bounds.midX(), bounds.height() - 2});
        EXPECT_TRUE(test::sameColour(fill, colour)) << test::describe(fill);
        test::expectRoundedCorner(picture, view, 10, colour, what);
    }
};

TEST_F(ClassificationLooksTest, FixedColoursRadiiAndTextLooksInBothModes) {
    const auto primary = KavriStyle::color(Role::Primary);
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        show({{"AT", "Austria", {Type::PASSPORT, Type::IDCARD}}, {"BE", "Belgium", {Type::IDCARD}}});
        tapCountry("Belgium");
        {
            const auto picture = draw();
            test::expectText(*picture, *overlay->feedBackLabel.lock(), KavriStyle::color(Role::Primary_Header),
                             FontFaces::toFont(FontFace::Regular, profile.size.height < 569 ? 18 : 20.01), "feedback");
            auto caption = overlay->titleCountryList.lock();
            test::expectText(*picture, *caption, primary,
                             FontFaces::toFont(FontFace::Regular, caption->font().pointSize), "country caption");
            expectFieldLook(*picture, *countries(), "country list");
            expectFieldLook(*picture, *field(), "search field");
            EXPECT_TRUE(picture->shows(*field()->rightView(), primary)) << "the search icon in Primary";
            // The chosen country in Primary, the other in Text.
            const auto rowName = [this](int row) {
                auto cell =
                    std::dynamic_pointer_cast<KavriClassificationCountryCell>(countries()->cellForRow({0, row}));
                return cell ? cell->name.lock() : nullptr;
            };
            auto austria = rowName(0);
            auto belgium = rowName(1);
            ASSERT_TRUE(austria && belgium);
            test::expectText(*picture, *belgium, primary, belgium->font(), "chosen country");
            test::expectText(*picture, *austria, KavriStyle::color(Role::Text), austria->font(), "other country");
        }

        tapSelect();
        const auto picture = draw();
        auto caption = overlay->titleDocumentList.lock();
        test::expectText(*picture, *caption, primary, FontFaces::toFont(FontFace::Regular, caption->font().pointSize),
                         "document-type caption");
        EXPECT_TRUE(picture->shows(*field()->rightView(), primary)) << "the edit icon in Primary";
    }
}

}  // namespace
}  // namespace kavri
