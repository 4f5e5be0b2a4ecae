#include "basics/UnicodeText.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavri {
namespace {

using namespace UnicodeText;

TEST(UnicodeText, SortsByCodePointOfTheCanonicalFormCaseSensitive) {
    std::vector<std::string> names = {"austral test", "\u00d6sterreich", "Belgium", "Austria", "Zimbabwe"};
    std::stable_sort(names.begin(), names.end(), canonicalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"Austria", "Belgium", "Zimbabwe", "austral test", "\u00d6sterreich"}));
    // An O followed by a combining diaeresis is the same name as the precomposed one.
    EXPECT_FALSE(canonicalLess("O\u0308sterreich", "\u00d6sterreich"));
    EXPECT_FALSE(canonicalLess("\u00d6sterreich", "O\u0308sterreich"));
    // Beyond the basic plane by code point, not by UTF-16 unit.
    EXPECT_TRUE(canonicalLess("\uffe0", "\U0001F600"));
}

TEST(UnicodeText, SearchPrefixTable) {
    struct Case {
        std::string name;
        std::string search;
        bool matches;
    };
    const Case cases[] = {
        {"Austria", "AUS", true},
        {"austral test", "AUS", true},
        {"Belgium", "AUS", false},
        {"Belgium", "bel", true},
        {"Austria", "", true},
        {"Berlin", "ber", true},
        {"Bern", "BER", true},
        {"Oberhausen", "ber", false},  // a prefix, not a substring
        {"austral test", "austral ", true},
        {"Austria", "austria ", false},        // nothing is trimmed
        {"\u00d6sterreich", "\u00f6s", true},  // lower-casing beyond ASCII
        {"O\u0308sterreich", "\u00f6", true},  // canonical equivalence
        {"\u00d6sterreich", "o", false},       // whole clusters: O with diaeresis is not O
        {"I\u0307stanbul", "i", false},
        {"\u0130stanbul", "i\u0307", true},  // the locale-free mapping of dotted capital I
        {"\u00c5land", "\u00e5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.search);
        EXPECT_EQ(matchesSearchPrefix(c.name, c.search), c.matches);
    }
}

TEST(UnicodeText, LowerCasingUsesNoLocale) {
    EXPECT_EQ(lowercased("ISTANBUL"), "istanbul");  // no Turkish dotless i
    EXPECT_EQ(lowercased("\u00c4RGER"), "\u00e4rger");
    EXPECT_EQ(normalized("A\u030a"), "\u00c5");
}

TEST(UnicodeText, TrimsWhiteSpaceOfEveryScriptAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"  Berlin \t\n", "Berlin"}, {"\u00a0\u3000Bern\u2028", "Bern"},  // no-break, ideographic space, line separator
        {"New  York", "New  York"},                                       // inner space stays
        {" \u00a0 \r\n", ""},        {"", ""},
        {"\u200bX", "\u200bX"},  // a zero-width space is no white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimmedWhitespace(c.text), c.trimmed);
    }
}

TEST(UnicodeText, UpperCasesTheWholeTextWithTheFullMapping) {
    EXPECT_EQ(uppercased("stra\u00dfe"), "STRASSE");
    EXPECT_EQ(uppercased("\ufb01le"), "FILE");   // the ligature fi
    EXPECT_EQ(uppercased("\u0149"), "\u02bcN");  // n preceded by apostrophe
    EXPECT_EQ(uppercased("\u0436\u00e9\u03c3"), "\u0416\u00c9\u03a3");
    EXPECT_EQ(uppercased("istanbul"), "ISTANBUL") << "no locale: the Turkish dotted I is not used";
    EXPECT_EQ(uppercased("7-\u0663\u4e2d"), "7-\u0663\u4e2d");
    EXPECT_EQ(uppercased(""), "");
}

TEST(UnicodeText, LettersMarksAndNumbersOfEveryScript) {
    struct Case {
        char32_t c;
        bool letterMarkOrNumber;
    };
    const Case cases[] = {
        {U'a', true},      {U'7', true},      {U'\u00e9', true}, {U'\u0436', true},
        {U'\u00df', true}, {U'\u0663', true}, {U'\u4e2d', true}, {0x0301, true},  // combining acute accent (Mn)
        {0x093E, true},                                                           // Devanagari vowel sign aa (Mc)
        {0x20DD, true},                                                           // combining enclosing circle (Me)
        {0x2160, true},                                                           // Roman numeral one (Nl)
        {0x00B2, true},                                                           // superscript two (No)
        {U'-', false},     {U' ', false},     {0x00A0, false},   {0x20AC, false},
        {0x200D, false},   {0x1F600, false},  {0xD800, false},   {0x110000, false},
    };
    for (const auto& [c, expected] : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c));
        EXPECT_EQ(isLetterMarkOrNumber(c), expected);
    }
}

TEST(UnicodeText, InvalidUtf8IsReadWithReplacementCharacters) {
    const std::string broken =
        "Ber\xff"
        "lin";
    EXPECT_TRUE(matchesSearchPrefix(broken, "ber"));
    EXPECT_FALSE(matchesSearchPrefix(broken, "berl"));
}

}  // namespace
}  // namespace kavri
