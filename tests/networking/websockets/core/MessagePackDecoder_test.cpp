/*
 * Checks MessagePackDecoder on small hand-built frames: which Kind each wire form decodes to, how
 * signed and unsigned forms become int64, and how the map() readers leave a target untouched when
 * the stored kind is not accepted. It also fixes the decoder's rules for duplicate keys, trailing
 * bytes, non-text keys, non-map top levels and malformed input. Malformed input prints the
 * unpack-failure message, while a non-map top level or trailing bytes print nothing. Most cases
 * wrap a value in a one-entry map, because a non-map top level yields no object.
 */
#include "networking/websockets/core/MessagePackDecoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StdoutCapture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/core/KeyMappable.hpp"

namespace kavri {
namespace {

using namespace wire;
using Kind = MessagePackValue::Kind;

constexpr const char* kUnpackFailure = "Something went wrong while unpacking data: ";

/// Decodes {"v": value} and returns the decoded entry.
MessagePackValue decodeEntry(const Bytes& value) {
    // Returns a default value when decoding fails, after the EXPECT has recorded the failure, so a
    // broken case never dereferences a null map.
    MessagePackDecoder decoder(map(1) + kv("v", value));
    EXPECT_TRUE(decoder.getObject()) << "no map";
    if (!decoder.getObject()) return {};
    return *decoder.getObject()->find("v");
}

TEST(MessagePackDecoderTest, ValuesKeepTheirKind) {
    struct Case {
        Bytes value;
        Kind kind;
    };
    // The Kind follows the wire form, not the value. fixint 5 and 0xfb are Integer, while uint8
    // 200 and even a uint64 holding 1 are UnsignedInteger.
    const Case cases[] = {
        {nil(), Kind::Nil},
        {boolean(true), Kind::Boolean},
        {fixint(5), Kind::Integer},
        {raw({0xfb}), Kind::Integer},
        {raw({0xd0, 0x80}), Kind::Integer},
        {raw({0xd1, 0x01, 0x00}), Kind::Integer},
        {raw({0xcc, 0xc8}), Kind::UnsignedInteger},
        {raw({0xcf, 0, 0, 0, 0, 0, 0, 0, 1}), Kind::UnsignedInteger},
        {f32(1.5f), Kind::Float32},
        {f64(1.5), Kind::Float64},
        {str("é"), Kind::String},
        {raw({0xda, 0x00, 0x01, 'a'}), Kind::String},
        {bin({1, 2}), Kind::Binary},
        {raw({0xc5, 0x00, 0x01, 7}), Kind::Binary},
        {array(2) + nil() + fixint(1), Kind::Array},
        {raw({0xdc, 0x00, 0x01, 0xc0}), Kind::Array},
        {map(1) + kv("k", nil()), Kind::Map},
        {raw({0xdf, 0, 0, 0, 0}), Kind::Map},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(decodeEntry(cases[i].value).kind(), cases[i].kind) << "case " << i;
    }
}

TEST(MessagePackDecoderTest, SignedFormsAreSignExtended) {
    EXPECT_EQ(decodeEntry(raw({0xfb})).asInt64(), -5);
    // 0xff7f read as int16 is -129. The uint32 on the last line gives 4294967295 and not -1,
    // because unsigned forms are not sign-extended.
    EXPECT_EQ(decodeEntry(raw({0xd1, 0xff, 0x7f})).asInt64(), -129);
    EXPECT_EQ(decodeEntry(raw({0xd2, 0x80, 0, 0, 0})).asInt64(), -2147483648LL);
    EXPECT_EQ(decodeEntry(raw({0xd3, 0x80, 0, 0, 0, 0, 0, 0, 0})).asInt64(), INT64_MIN);
    EXPECT_EQ(decodeEntry(raw({0xce, 0xff, 0xff, 0xff, 0xff})).asInt64(), 4294967295LL);
}

TEST(MessagePackDecoderTest, ReadersChangeATargetOnlyForAnAcceptedKind) {
    const Bytes frame = map(9) + kv("u8", raw({0xcc, 200})) + kv("neg", raw({0xfb})) + kv("t", boolean(true)) +
                        kv("f32", f32(2.5f)) + kv("f64", f64(0.1)) + kv("one", fixint(1)) + kv("nil", nil()) +
                        kv("s", str("text")) + kv("big", raw({0xcf, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    MessagePackDecoder decoder(frame);
    ASSERT_TRUE(decoder.getObject());
    const MessagePackMap& m = *decoder.getObject();

    // Starting at 9 makes an untouched target easy to tell from a written one.
    int64_t i = 9;
    map(i, m, "u8");
    EXPECT_EQ(i, 200);
    map(i, m, "neg");
    EXPECT_EQ(i, -5);
    // Boolean, float64, nil and a missing key are all refused, so i keeps -5.
    map(i, m, "t");
    map(i, m, "f64");
    map(i, m, "nil");
    map(i, m, "missing");
    map(i, m, "big");  // beyond the signed range: no value
    EXPECT_EQ(i, -5);

    // A double accepts only float64: neither float32 nor an integer changes d.
    double d = 7;
    map(d, m, "f32");
    map(d, m, "one");
    EXPECT_EQ(d, 7);
    map(d, m, "f64");
    EXPECT_EQ(d, 0.1);

    float f = 7;
    map(f, m, "one");
    EXPECT_EQ(f, 7);
    // A float takes float64, narrowed here from 0.1 to 0.1f, as well as float32, but not an
    // integer.
    map(f, m, "f64");
    EXPECT_EQ(f, 0.1f);
    map(f, m, "f32");
    EXPECT_EQ(f, 2.5f);

    bool b = false;
    // The integer 1 is not read as true.
    map(b, m, "one");
    EXPECT_FALSE(b);
    map(b, m, "t");
    EXPECT_TRUE(b);

    std::string s = "keep";
    map(s, m, "one");
    map(s, m, "nil");
    EXPECT_EQ(s, "keep");
    map(s, m, "s");
    EXPECT_EQ(s, "text");
}

TEST(MessagePackDecoderTest, DoublesBeyondSinglePrecisionRoundToInfinity) {
    // 1e300 is far above the float maximum of about 3.4e38, so narrowing gives an infinity of the
    // same sign and is not refused.
    MessagePackDecoder decoder(map(2) + kv("big", f64(1e300)) + kv("neg", f64(-1e300)));
    ASSERT_TRUE(decoder.getObject());
    float f = 0;
    map(f, *decoder.getObject(), "big");
    EXPECT_TRUE(std::isinf(f) && f > 0);
    map(f, *decoder.getObject(), "neg");
    EXPECT_TRUE(std::isinf(f) && f < 0);
}

TEST(MessagePackDecoderTest, StringListsAreReadWholeOrNotAtAll) {
    MessagePackDecoder decoder(map(2) + kv("ok", array(2) + str("a") + str("b")) +
                               kv("mixed", array(3) + str("a") + str("b") + fixint(1)));
    ASSERT_TRUE(decoder.getObject());
    std::vector<std::string> list{"x"};
    // One non-string element leaves the whole list unread.
    map(list, *decoder.getObject(), "mixed");
    EXPECT_EQ(list, (std::vector<std::string>{"x"}));
    // A readable list is appended to what the target already holds, so {"x"} becomes
    // {"x","a","b"}.
    map(list, *decoder.getObject(), "ok");
    EXPECT_EQ(list, (std::vector<std::string>{"x", "a", "b"}));
}

TEST(MessagePackDecoderTest, LaterDuplicateKeyWinsAndTrailingBytesAreIgnored) {
    test::StdoutCapture out;
    // The decoder is expected to ignore 0xc1 0xff after the complete map and print nothing, unlike
    // describeFrame in the catalogue test, which reports trailing bytes.
    MessagePackDecoder decoder(map(2) + kv("k", fixint(1)) + kv("k", fixint(2)) + raw({0xc1, 0xff}));
    ASSERT_TRUE(decoder.getObject());
    EXPECT_EQ(decoder.getObject()->find("k")->asInt64(), 2);
    EXPECT_EQ(out.take(), "");
}

TEST(MessagePackDecoderTest, NonTextKeysAreAcceptedAndNotKept) {
    // Integer and boolean keys are consumed with their values and dropped, whereas nil, list and
    // map keys in the malformed cases make the frame fail.
    MessagePackDecoder decoder(map(3) + fixint(1) + str("int key") + boolean(true) + nil() + kv("k", nil()));
    ASSERT_TRUE(decoder.getObject());
    EXPECT_EQ(decoder.getObject()->size(), 1u);
}

TEST(MessagePackDecoderTest, OtherTopLevelValuesGiveNoMapAndNoMessage) {
    // A valid value that is not a map yields no object and prints nothing, unlike the malformed
    // frames below.
    for (const Bytes& frame : {array(1) + fixint(1), str("x"), nil(), fixint(3)}) {
        test::StdoutCapture out;
        MessagePackDecoder decoder(frame);
        EXPECT_FALSE(decoder.getObject());
        EXPECT_EQ(out.take(), "");
    }
}

TEST(MessagePackDecoderTest, MalformedFramesAreReportedAndGiveNoMap) {
    // The loop runs kMaxDepth + 2 times, two levels past the depth that the last test shows is
    // accepted.
    const Bytes deep = [] {
        Bytes b;
        for (int i = 0; i <= MessagePackDecoder::kMaxDepth + 1; ++i) b = b + map(1) + str("k");
        return b + nil();
    }();
    struct Case {
        const char* what;
        Bytes frame;
    };
    // The four 32-bit lengths of 0xffffffff are each followed by a single byte, claiming far more
    // than the frame holds, and must still be refused.
    const Case cases[] = {
        {"empty buffer", {}},
        {"cut off inside a string", map(1) + str("k") + raw({0xa5, 'a', 'b'})},
        {"cut off inside a number", map(1) + str("k") + raw({0xd2, 0x00})},
        {"cut off between entries", map(2) + kv("k", nil())},
        {"unused byte 0xc1", map(1) + str("k") + raw({0xc1})},
        {"fixext", map(1) + str("k") + raw({0xd4, 0x01, 0x00})},
        {"ext 8", map(1) + str("k") + raw({0xc7, 0x01, 0x01, 0x00})},
        {"overlong UTF-8", map(1) + kv("k", raw({0xa2, 0xc0, 0xaf}))},
        {"surrogate in UTF-8", map(1) + kv("k", raw({0xa3, 0xed, 0xa0, 0x80}))},
        {"truncated UTF-8", map(1) + kv("k", raw({0xa1, 0xe2}))},
        {"nil key", map(1) + nil() + nil()},
        {"list key", map(1) + array(0) + nil()},
        {"map key", map(1) + map(0) + nil()},
        {"nesting too deep", deep},
        {"string 32 longer than the data", map(1) + str("k") + raw({0xdb, 0xff, 0xff, 0xff, 0xff, 'a'})},
        {"binary 32 longer than the data", map(1) + str("k") + raw({0xc6, 0xff, 0xff, 0xff, 0xff, 1})},
        {"list 32 counts more than the data", map(1) + str("k") + raw({0xdd, 0xff, 0xff, 0xff, 0xff, 0xc0})},
        {"map 32 counts more than the data", raw({0xdf, 0xff, 0xff, 0xff, 0xff, 0xa1, 'k', 0xc0})},
    };
    for (const auto& c : cases) {
        test::StdoutCapture out;
        MessagePackDecoder decoder(c.frame);
        EXPECT_FALSE(decoder.getObject()) << c.what;
        EXPECT_EQ(out.take().rfind(kUnpackFailure, 0), 0u) << c.what;
    }
}

TEST(MessagePackDecoderTest, NestingUpToTheCapIsRead) {
    Bytes frame;
    // kMaxDepth nested maps around one nil form the deepest frame the tests show is accepted.
    for (int i = 0; i < MessagePackDecoder::kMaxDepth; ++i) frame = frame + map(1) + str("k");
    frame = frame + nil();
    MessagePackDecoder decoder(frame);
    EXPECT_TRUE(decoder.getObject());
}

}  // namespace
}  // namespace kavri
