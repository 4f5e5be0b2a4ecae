/*
 * Checks Utf8. decode turns every byte into some code point: it puts U+FFFD where a sequence
 * breaks, but it keeps overlong, surrogate and out-of-range values as decoded. isValid rejects all
 * of these cases. next reports the length and validity of the sequence at an offset. encode writes
 * the shortest form of each code point, so valid text round-trips byte for byte.
 */
#include "platform/foundation/Utf8.hpp"

#include <gtest/gtest.h>

namespace kavri::platform {
namespace {

// decode() reads the bit structure only, so that every byte lands in some character;
// isValid() is the strict check that the MessagePack decoder applies to received strings.
TEST(Utf8, DecodeIsLenientAndIsValidIsStrict) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string decoded;
        bool valid;
    };
    // Each broken position yields its own U+FFFD, so the truncated E2 82 gives two. A byte that
    // breaks a sequence is read again as the start of the next one, so E2 41 42 gives U+FFFD, 'A',
    // 'B'.
    const Case cases[] = {
        {"empty", "", U"", true},
        {"ASCII", "DEV-1", U"DEV-1", true},
        {"two bytes", "\xC3\xA9", U"\u00E9", true},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC", true},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600", true},
        {"mixed scripts", "A\xD0\x96\xE2\x82\xAC", U"A\u0416\u20AC", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        {"replacement character itself", "\xEF\xBF\xBD", U"\uFFFD", true},
        {"stray continuation byte", "\x80", U"\uFFFD", false},
        {"byte that starts nothing", "A\xFF", U"A\uFFFD", false},
        {"truncated at the end", "\xE2\x82", U"\uFFFD\uFFFD", false},
        {"continuation missing", "\xE2\x41\x42", U"\uFFFDAB", false},
        {"overlong NUL", std::string("\xC0\x80", 2), std::u32string(1, U'\0'), false},
        {"overlong slash", "\xE0\x80\xAF", U"/", false},
        {"surrogate half", "\xED\xA0\x80", std::u32string(1, char32_t{0xD800}), false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::u32string(1, char32_t{0x110000}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::decode(c.bytes), c.decoded) << c.what;
        EXPECT_EQ(Utf8::isValid(c.bytes), c.valid) << c.what;
        if (c.valid) {
            // Only valid input must round-trip, since replaced or overlong input cannot come back
            // byte for byte.
            EXPECT_EQ(Utf8::encode(c.decoded), c.bytes) << c.what;
        }
    }
}

TEST(Utf8, NextTellsTheLengthOfEachCharacter) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    std::vector<size_t> lengths;
    // The loop advances by next's length. The stray 0x80 at the end counts as one byte, so the
    // loop still ends.
    for (size_t i = 0; i < text.size(); i += Utf8::next(text, i).length) lengths.push_back(Utf8::next(text, i).length);
    EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 4, 1}));
    EXPECT_FALSE(Utf8::next(text, text.size() - 1).valid);
}

TEST(Utf8, EncodeUsesTheShortestFormAtEveryBoundary) {
    const std::pair<char32_t, size_t> cases[] = {{0x7F, 1},  {0x80, 2},   {0x7FF, 2},
                                                 {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}};
    // Each pair sits at the top of one length or the bottom of the next: 0x7FF takes 2 bytes and
    // 0x800 takes 3.
    for (const auto& [code, length] : cases) {
        const auto bytes = Utf8::encode(std::u32string(1, code));
        EXPECT_EQ(bytes.size(), length) << static_cast<uint32_t>(code);
        EXPECT_EQ(Utf8::decode(bytes), std::u32string(1, code)) << static_cast<uint32_t>(code);
    }
}

}  // namespace
}  // namespace kavri::platform
