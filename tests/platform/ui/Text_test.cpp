#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "RegisteredFonts.hpp"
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
    EXPECT_EQ(characterRangeBefore("ab\xF0\x9F\x98\x80", 4), (TextRange{2, 2}));
    EXPECT_EQ(characterRangeBefore("", 0), (TextRange{0, 0}));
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

// Every session registers its fonts again, the server's files written anew each time: a face
// whose PostScript name is registered already, from whatever file, is not added to the font
// configuration again (each addition keeps its copy of the font for the process's life) and
// answers with its name; a file replaced by a face not registered yet adds that face, once.
TEST(FontRegistryTest, AFaceIsAddedOncePerPostScriptName) {
    auto& registry = FontRegistry::shared();
    const auto added = test::addedFontsNamed;
    const std::filesystem::path shipped = FontRegistry::fontDirectory();
    const auto notShipped = shipped.parent_path() / "typeface" / "Wotfard-Thin.otf";
    const auto file = std::filesystem::temp_directory_path() / "kavri-registered-again.ttf";
    // Each session writes the file at a later time.
    const auto firstSession = std::filesystem::file_time_type::clock::now();
    int session = 0;
    const auto writeAnew = [&](const std::filesystem::path& from) {
        std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::last_write_time(file, firstSession + std::chrono::seconds(session++));
    };

    ASSERT_EQ(added("DejaVuSans-Oblique"), 1) << "the shipped face";
    for (int i = 0; i < 3; ++i) {
        writeAnew(shipped / "DejaVuSans-Oblique.ttf");
        EXPECT_EQ(registry.registerFont(file.string()), "DejaVuSans-Oblique");
    }
    EXPECT_EQ(added("DejaVuSans-Oblique"), 1);

    ASSERT_EQ(added("Inter-Thin"), 0);
    for (int i = 0; i < 3; ++i) {
        writeAnew(notShipped);
        EXPECT_EQ(registry.registerFont(file.string()), "Inter-Thin");
    }
    EXPECT_EQ(added("Inter-Thin"), 1);
    const auto thin = Font::named("Inter-Thin", 12);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->family, "Inter");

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
