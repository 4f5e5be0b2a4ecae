/*
 * Tests the font tables in KavriFontAssets and how FontFaces resolves faces to fonts before and
 * after KavriStyle::configure registers the bundled font files. registerFont returns a name only
 * for a file that loads as a font. A face whose recorded name is not registered resolves to the
 * system font. The tables are reset around each test because configure changes them.
 */
#include "presentation/KavriFontAssets.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "ManualClockFixture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/FontRegistry.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/extension/UIFontExtension.hpp"

namespace kavri {
namespace {

class FontRegistrationTest : public ::testing::Test {
protected:
    // configure rewrites the shared name table, so both set-up and tear-down put the defaults
    // back.
    void SetUp() override { KavriFontAssets::reset(); }
    void TearDown() override { KavriFontAssets::reset(); }
};

TEST_F(FontRegistrationTest, TablesStartFromTheDefaults) {
    EXPECT_EQ(KavriFontAssets::defaultFontAssetNames().at(FontFace::Regular), "Wotfard-Regular");
    EXPECT_EQ(KavriFontAssets::fontNames(), KavriFontAssets::defaultFontAssetNames());
    EXPECT_EQ(KavriFontAssets::fontFaceAndKey().at(FontFace::Bold), AssetFontKey::kavri_platform_font_url_bold);
    // Five font file URLs are expected, one for each asset key.
    ASSERT_EQ(KavriFontAssets::fontURLs().size(), 5u);
    EXPECT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_light).filename(),
              "Wotfard-Light.otf");
    EXPECT_EQ(FontFaces::fromRawValue("Bold"), FontFace::Bold);
    // Raw values are matched case-sensitively, so "bold" finds no face.
    EXPECT_FALSE(FontFaces::fromRawValue("bold"));
}

TEST_F(FontRegistrationTest, ConfigureRegistersTheShippedFacesAndRecordsTheirNames) {
    KavriStyle::configure();
    for (auto face : FontFaces::allCases()) {
        const auto& name = KavriFontAssets::fontNames().at(face);
        // Once registered, each face is recorded under the name the font file reports, which
        // differs from the default asset name.
        EXPECT_NE(name, KavriFontAssets::defaultFontAssetNames().at(face));
        auto font = FontFaces::toFont(face, 13);
        EXPECT_EQ(font.pointSize, 13);
        // A family other than the system family shows that the registered font was used.
        EXPECT_NE(font.family, platform::FontRegistry::kSystemFamily) << name;
    }
    EXPECT_EQ(FontFaces::toFont(FontFace::Bold, 10).weight, platform::FontWeight::bold);
    // Registering a file again answers with the same name.
    const auto& bold = KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_bold);
    // Registering an already registered file gives back the same name, so configure can run again
    // without changing the table.
    EXPECT_EQ(UIFontExtension::registerFont(bold), KavriFontAssets::fontNames().at(FontFace::Bold));
}

TEST_F(FontRegistrationTest, JunkAndMissingFilesGiveNoName) {
    test::TempDirectory dir;
    // A file with the right extension but non-font content yields no name.
    const auto junk = dir.write("junk.otf", "<html>404 not found</html>");
    EXPECT_FALSE(UIFontExtension::registerFont(junk));

    std::stringstream captured;
    // Sends std::cout to a buffer so the message printed for a missing file can be compared; the
    // old buffer is restored before the check.
    auto* old = std::cout.rdbuf(captured.rdbuf());
    EXPECT_FALSE(UIFontExtension::registerFont(dir.path() / "missing.otf"));
    std::cout.rdbuf(old);
    EXPECT_EQ(captured.str(), "Could not create font data provider for " +
                                  platform::URL::fileURL(dir.path() / "missing.otf").absoluteString() + ".\n");
}

TEST_F(FontRegistrationTest, AFaceWithoutARegisteredFontUsesTheRegularSystemFont) {
    // An unregistered name for the bold key makes toFont fall back to the system font at the same
    // size.
    KavriFontAssets::setFontName("No-Such-Font", AssetFontKey::kavri_platform_font_url_bold);
    EXPECT_EQ(FontFaces::toFont(FontFace::Bold, 15), platform::Font::systemFont(15));
}

}  // namespace
}  // namespace kavri
