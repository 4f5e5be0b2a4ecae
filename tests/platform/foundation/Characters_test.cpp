/*
 * Checks that the letter, digit and hex tests and the case mapping in Characters accept only
 * ASCII. Code points above 0x7F, including full-width and accented letters, are never letters or
 * digits, and they never have a hex value.
 */
#include "platform/foundation/Characters.hpp"

#include <gtest/gtest.h>

namespace kavri::platform {
namespace {

TEST(Characters, AsciiFormsKnowOnlyAscii) {
    struct Case {
        char32_t c;
        bool letter, digit;
        int hex;
    };
    // The neighbours of each ASCII range ('/', ':', '@', '[', '`') catch off-by-one bounds.
    // hexValue gives -1 for anything that is not a hex digit, including the letters after 'f'.
    const Case cases[] = {
        {U'a', true, false, 10},  {U'F', true, false, 15},  {U'g', true, false, -1},
        {U'Z', true, false, -1},  {U'0', false, true, 0},   {U'9', false, true, 9},
        {U'-', false, false, -1}, {U'/', false, false, -1}, {U':', false, false, -1},
        {U'@', false, false, -1}, {U'[', false, false, -1}, {U'`', false, false, -1},
        {U'é', false, false, -1}, {0xFF, false, false, -1}, {0xFF21 /* full-width A */, false, false, -1},
    };
    for (const auto& [c, letter, digit, hex] : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c));
        EXPECT_EQ(Characters::isAsciiLetter(c), letter);
        EXPECT_EQ(Characters::isAsciiDigit(c), digit);
        EXPECT_EQ(Characters::isAsciiAlphanumeric(c), letter || digit);
        EXPECT_EQ(Characters::hexValue(c), hex);
    }
    EXPECT_EQ(Characters::asciiLowercase(U'Q'), U'q');
    EXPECT_EQ(Characters::asciiLowercase(U'É'), U'É');
    EXPECT_EQ(Characters::asciiUppercase(U'q'), U'Q');
    // A byte of UTF-8 read as a signed char never passes for a letter or a hex digit.
    EXPECT_FALSE(Characters::isAsciiAlphanumeric(static_cast<unsigned char>('\xC3')));
    // Where char is signed, this cast sign-extends 0xC3 into a value near 2^32, and hexValue must
    // still return -1 for it.
    EXPECT_EQ(Characters::hexValue(static_cast<char32_t>(static_cast<char>('\xC3'))), -1);
}

}  // namespace
}  // namespace kavri::platform
