/*
 * Checks trimmed() with both blank sets on the same inputs. spacesAndTabs strips only spaces and
 * tabs, so a trailing newline or leading \r\n\v\f survives, while whitespaceAndNewlines strips
 * those too. Inner runs of spaces and UTF-8 no-break spaces stay under both.
 */
#include "basics/Trimming.hpp"

#include <gtest/gtest.h>

namespace kavri {
namespace {

TEST(Trimming, EachBlankSetTrimsOnlyItsOwnCharactersAtTheEnds) {
    struct Case {
        std::string text;
        std::string withoutSpacesAndTabs;
        std::string withoutWhitespaceAndNewlines;
    };
    const Case cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {"\t DEV-ABCDE \t", "DEV-ABCDE", "DEV-ABCDE"},
        {"DEV-ABCDE\n", "DEV-ABCDE\n", "DEV-ABCDE"},
        {"\r\n\v\f title \n", "\r\n\v\f title \n", "title"},
        {" two  words ", "two  words", "two  words"},
        {"\xC2\xA0no-break\xC2\xA0", "\xC2\xA0no-break\xC2\xA0", "\xC2\xA0no-break\xC2\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmed(c.text, Blanks::spacesAndTabs), c.withoutSpacesAndTabs) << c.text;
        EXPECT_EQ(trimmed(c.text, Blanks::whitespaceAndNewlines), c.withoutWhitespaceAndNewlines) << c.text;
    }
}

}  // namespace
}  // namespace kavri
