/*
 * Checks the bytes the MessagePack encoder writes. Static appenders write one integer, byte
 * buffer, map header or list header into a buffer, and the header and binary appenders report
 * success as a bool. A MessagePackEncoder collects key/value items through chained add calls, and
 * pack writes them in call order under one map header sized to the item count. Records, lists and
 * maps inside an item are written through each element's own packed form.
 */
#include "networking/websockets/core/MessagePackEncoder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "StdoutCapture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/core/EmptyPayload.hpp"

namespace kavri {
namespace {

using wire::raw;

/// The bytes written for one integer value, without the map and the key around it.
Bytes integerForm(int64_t v) {
    Bytes out;
    MessagePackEncoder::appendInteger(out, v);
    return out;
}

// The cases fix each boundary: 128 to 255 take 0xcc, 256 to 32767 the signed 16-bit 0xd1, 32768 to
// 65535 the unsigned 16-bit 0xcd, then the signed 32-bit 0xd2 up to INT32_MAX and the 64-bit 0xd3
// beyond, with no unsigned 32-bit step. Negatives down to -32 fit in one byte, and below that each
// signed width is used in turn.
TEST(MessagePackEncoderTest, IntegerFormsFollowTheServersTable) {
    struct Case {
        int64_t value;
        Bytes expected;
    };
    const Case cases[] = {
        {0, raw({0x00})},
        {1, raw({0x01})},
        {127, raw({0x7f})},
        {128, raw({0xcc, 0x80})},
        {255, raw({0xcc, 0xff})},
        {256, raw({0xd1, 0x01, 0x00})},
        {32767, raw({0xd1, 0x7f, 0xff})},
        {32768, raw({0xcd, 0x80, 0x00})},
        {65535, raw({0xcd, 0xff, 0xff})},
        {65536, raw({0xd2, 0x00, 0x01, 0x00, 0x00})},
        {2147483647, raw({0xd2, 0x7f, 0xff, 0xff, 0xff})},
        {2147483648LL, raw({0xd3, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00})},
        {INT64_MAX, raw({0xd3, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        {-1, raw({0xff})},
        {-32, raw({0xe0})},
        {-33, raw({0xd0, 0xdf})},
        {-128, raw({0xd0, 0x80})},
        {-129, raw({0xd1, 0xff, 0x7f})},
        {-32768, raw({0xd1, 0x80, 0x00})},
        {-32769, raw({0xd2, 0xff, 0xff, 0x7f, 0xff})},
        {-2147483648LL, raw({0xd2, 0x80, 0x00, 0x00, 0x00})},
        {-2147483649LL, raw({0xd3, 0xff, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff})},
        {INT64_MIN, raw({0xd3, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) EXPECT_EQ(integerForm(c.value), c.expected) << c.value;
}

// The one-byte length forms stop at 254. A length of 255 already takes the two-byte form (0xda for
// strings, 0xc5 for buffers), and 65535 takes the four-byte form. Buffers have no short form, so
// even length 0 writes 0xc4 0x00.
TEST(MessagePackEncoderTest, StringAndByteBufferLengthBoundaries) {
    struct Case {
        size_t length;
        Bytes stringHead;
        Bytes binaryHead;
    };
    const Case cases[] = {
        {0, raw({0xa0}), raw({0xc4, 0x00})},
        {31, raw({0xbf}), raw({0xc4, 0x1f})},
        {32, raw({0xd9, 0x20}), raw({0xc4, 0x20})},
        {254, raw({0xd9, 0xfe}), raw({0xc4, 0xfe})},
        {255, raw({0xda, 0x00, 0xff}), raw({0xc5, 0x00, 0xff})},
        {65534, raw({0xda, 0xff, 0xfe}), raw({0xc5, 0xff, 0xfe})},
        {65535, raw({0xdb, 0x00, 0x00, 0xff, 0xff}), raw({0xc6, 0x00, 0x00, 0xff, 0xff})},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        const Bytes str = packed(text);
        // The total size proves that the head was followed by exactly the case's length of body
        // bytes.
        ASSERT_EQ(str.size(), c.stringHead.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(str.begin(), str.begin() + static_cast<long>(c.stringHead.size())), c.stringHead) << c.length;

        Bytes bin;
        ASSERT_TRUE(MessagePackEncoder::appendBinary(bin, Bytes(c.length, 0x5a)));
        ASSERT_EQ(bin.size(), c.binaryHead.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(bin.begin(), bin.begin() + static_cast<long>(c.binaryHead.size())), c.binaryHead) << c.length;
    }
}

// Counts up to 15 fit in the header byte itself (0x80 | n, 0x90 | n). The 16-bit form then holds
// only up to 65534, and 65535 moves to the 32-bit form.
TEST(MessagePackEncoderTest, MapAndListHeaderBoundaries) {
    struct Case {
        uint64_t count;
        Bytes mapHead;
        Bytes listHead;
    };
    const Case cases[] = {
        {0, raw({0x80}), raw({0x90})},
        {15, raw({0x8f}), raw({0x9f})},
        {16, raw({0xde, 0x00, 0x10}), raw({0xdc, 0x00, 0x10})},
        {65534, raw({0xde, 0xff, 0xfe}), raw({0xdc, 0xff, 0xfe})},
        {65535, raw({0xdf, 0x00, 0x00, 0xff, 0xff}), raw({0xdd, 0x00, 0x00, 0xff, 0xff})},
    };
    for (const auto& c : cases) {
        Bytes mapHead, listHead;
        ASSERT_TRUE(MessagePackEncoder::appendMapHeader(mapHead, c.count));
        ASSERT_TRUE(MessagePackEncoder::appendListHeader(listHead, c.count));
        EXPECT_EQ(mapHead, c.mapHead) << c.count;
        EXPECT_EQ(listHead, c.listHead) << c.count;
    }
    Bytes tooMany;
    // 2^32 items exceed the 32-bit count, so the call reports failure.
    EXPECT_FALSE(MessagePackEncoder::appendMapHeader(tooMany, 0x100000000ULL));
}

TEST(MessagePackEncoderTest, EncoderWritesItemsInCallOrderUnderOneHeader) {
    // An encoder with no items packs to the empty map 0x80, and so does EmptyPayload.
    EXPECT_EQ(MessagePackEncoder().pack(), raw({0x80}));
    EXPECT_EQ(EmptyPayload().packed(), raw({0x80}));
    EXPECT_EQ(MessagePackEncoder().add("id", 1).pack(), raw({0x81, 0xa2, 'i', 'd', 0x01}));

    MessagePackEncoder encoder;
    // add returns the encoder so calls chain, and items keep this call order rather than key
    // order. A float takes the 32-bit 0xca form, a double the 64-bit 0xcb form, and an empty
    // buffer is still written as 0xc4 0x00.
    encoder.add("b", true).add("f", false).add("s", "hi").add("x", 1.5f).add("d", 0.93).add("n", Bytes{});
    EXPECT_EQ(encoder.itemCount(), 6);
    // 0.93 as a double is 0x3fedc28f5c28f5c3; 1.5 as a float is 0x3fc00000.
    EXPECT_EQ(encoder.pack(), raw({0x86, 0xa1, 'b',  0xc3, 0xa1, 'f',  0xc2, 0xa1, 's',  0xa2, 'h',  'i',
                                   0xa1, 'x',  0xca, 0x3f, 0xc0, 0x00, 0x00, 0xa1, 'd',  0xcb, 0x3f, 0xed,
                                   0xc2, 0x8f, 0x5c, 0x28, 0xf5, 0xc3, 0xa1, 'n',  0xc4, 0x00}));
}

// Each item is three bytes: a fixstr key head, its letter, and i as a one-byte fixint. The map is
// therefore 3 + 16 * 3 = 51 bytes.
TEST(MessagePackEncoderTest, SixteenItemsTakeTheTwoByteMapHeader) {
    MessagePackEncoder encoder;
    for (int i = 0; i < 16; ++i) encoder.add(std::string(1, static_cast<char>('a' + i)), i);
    const Bytes bytes = encoder.pack();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), raw({0xde, 0x00, 0x10}));
    EXPECT_EQ(bytes.size(), 3u + 16 * 3);
}

TEST(MessagePackEncoderTest, ListsAndMapsOfRecordsWriteEachPackedValue) {
    // The 15 slots share one EmptyPayload, yet each is written as its own 0x80. 15 is the largest
    // count for the one-byte list head 0x9f.
    std::vector<std::shared_ptr<EmptyPayload>> list(15, std::make_shared<EmptyPayload>());
    Bytes expectedList = raw({0x81, 0xa1, 'l', 0x9f});
    for (int i = 0; i < 15; ++i) expectedList.push_back(0x80);
    EXPECT_EQ(MessagePackEncoder().add("l", list).pack(), expectedList);

    std::map<std::string, std::shared_ptr<EmptyPayload>> dictionary{{"k", std::make_shared<EmptyPayload>()}};
    EXPECT_EQ(MessagePackEncoder().add("m", dictionary).pack(), raw({0x81, 0xa1, 'm', 0x81, 0xa1, 'k', 0x80}));

    std::vector<std::string> texts{"a", ""};
    EXPECT_EQ(MessagePackEncoder().add("t", texts).pack(), raw({0x81, 0xa1, 't', 0x92, 0xa1, 'a', 0xa0}));
}

// Packing values large enough for the 32-bit length forms must print nothing to standard output.
TEST(MessagePackEncoderTest, NothingIsReportedWhilePackingOrdinaryValues) {
    test::StdoutCapture out;
    MessagePackEncoder().add("image", Bytes(100000, 1)).add("text", std::string(70000, 'y')).pack();
    EXPECT_EQ(out.take(), "");
}

}  // namespace
}  // namespace kavri
