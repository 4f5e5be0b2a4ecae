#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/AttributedString.hpp"
#include "platform/ui/FontRegistry.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TextLayout.hpp"

namespace kavri::platform {
namespace {

TEST(Utf16Test, OffsetsLengthsAndReplacements) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, é, an emoji (two UTF-16 units), z
    EXPECT_EQ(utf16Length(text), 5u);
    struct Case {
        size_t utf16;
        size_t byte;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 3}, Case{4, 7}, Case{5, 8}, Case{99, 8}}) {
        EXPECT_EQ(utf8Offset(text, c.utf16), c.byte) << c.utf16;
    }
    EXPECT_EQ(replacingCharacters(text, {1, 1}, "e"), "ae\xF0\x9F\x98\x80z");
    EXPECT_EQ(replacingCharacters(text, {4, 50}, "!"), "a\xC3\xA9\xF0\x9F\x98\x80!");
    EXPECT_EQ(lastCharacterRange("ab\xF0\x9F\x98\x80"), (TextRange{2, 2}));
    EXPECT_EQ(lastCharacterRange(""), (TextRange{0, 0}));
    EXPECT_EQ(utf16Length("\xFF\xF0"), 2u) << "stray bytes count one unit each";
}

TEST(FontRegistryTest, OnlyTheShippedFontsTakePartAndFilesRegisterByName) {
    auto& registry = FontRegistry::shared();
    EXPECT_EQ(registry.familyNames(), (std::vector<std::string>{"DejaVu Sans"}));
    auto bold = Font::named("DejaVuSans-Bold", 14);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->weight, FontWeight::bold);
    EXPECT_EQ(bold->pointSize, 14);
    EXPECT_FALSE(Font::named("NoSuchFont-Regular", 14));

    std::string notAFont = (std::filesystem::temp_directory_path() / "kavri-not-a-font.ttf").string();
    std::ofstream(notAFont) << "not a font";
    EXPECT_FALSE(registry.registerFont(notAFont));
    EXPECT_FALSE(registry.registerFont("/nonexistent/font.ttf"));
    std::filesystem::remove(notAFont);
    EXPECT_EQ(registry.registerFont(FontRegistry::fontDirectory() + "/DejaVuSans-Oblique.ttf"), "DejaVuSans-Oblique");
}

// Every session registers its fonts again: an unchanged file is not added to the font
// configuration a second time (each addition keeps its copy of the font for the process's life),
// while a file replaced under the same path is.
TEST(FontRegistryTest, AFileRegisteredAgainIsAddedOnlyWhenItChanged) {
    auto& registry = FontRegistry::shared();
    FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(registry.fontMap()));
    const auto applicationFonts = [&] {
        FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
        return set ? set->nfont : 0;
    };
    const auto file = std::filesystem::temp_directory_path() / "kavri-registered-again.ttf";
    std::filesystem::copy_file(FontRegistry::fontDirectory() + "/DejaVuSans-Oblique.ttf", file,
                               std::filesystem::copy_options::overwrite_existing);
    const int before = applicationFonts();
    EXPECT_EQ(registry.registerFont(file.string()), "DejaVuSans-Oblique");
    EXPECT_EQ(applicationFonts(), before + 1);
    for (int session = 0; session < 3; ++session) {
        EXPECT_EQ(registry.registerFont(file.string()), "DejaVuSans-Oblique");
    }
    EXPECT_EQ(applicationFonts(), before + 1);

    std::filesystem::copy_file(FontRegistry::fontDirectory() + "/DejaVuSans-ExtraLight.ttf", file,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(registry.registerFont(file.string()), "DejaVuSans-ExtraLight");
    EXPECT_EQ(applicationFonts(), before + 2);
    std::filesystem::remove(file);
    EXPECT_FALSE(registry.registerFont(file.string()));
}

TEST(TextMeasurementTest, MeasuresTheSameOnEveryMachineAndWrapsWithinLimits) {
    // The shipped font without hinting gives these sizes wherever the tests run.
    TextStyle style;
    style.font = Font::systemFont(17);
    EXPECT_EQ(TextLayout(AttributedString("Identity card"), style, 0).size(), Size(108, 20));
    style.font = Font::boldSystemFont(17);
    EXPECT_EQ(TextLayout(AttributedString("Identity card"), style, 0).size(), Size(124, 20));

    auto label = std::make_shared<Label>();
    label->setFont(Font::systemFont(14));
    label->setText("Place the front side of the document inside the frame and hold it steady");
    Size oneLine = label->intrinsicContentSize();
    label->setNumberOfLines(0);
    Size wrapped = label->sizeThatFits({150, 0});
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GE(wrapped.height, 3 * oneLine.height);
    label->setNumberOfLines(2);
    Size twoLines = label->sizeThatFits({150, 0});
    EXPECT_LT(twoLines.height, wrapped.height);
    EXPECT_NEAR(twoLines.height, 2 * oneLine.height, 2);
}

}  // namespace
}  // namespace kavri::platform
