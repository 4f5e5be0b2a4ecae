/*
 * Feeds MessagePackDecoder frames shaped to cost far more memory than their size. Each must be
 * refused with the unpack-failure message at the start of stdout, while peak memory stays under 64
 * MB. The budget test pins the value limit exactly. The last test shows that a legitimate large
 * frame, with a 5 MiB image and 2000 records, still decodes byte for byte.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "PeakMemory.hpp"
#include "StdoutCapture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"

namespace kavri {
namespace {

using namespace wire;

constexpr const char* kBoundsUnpackFailure = "Something went wrong while unpacking data: ";

Bytes repeated(const Bytes& unit, size_t times) {
    Bytes out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// 0xdd is the array32 marker, with the count in the next four bytes. That five-byte header is
// where the largest - 5 in the cases comes from.
Bytes array32(size_t count) {
    return raw({0xdd}) + bigEndian(count, 4);
}

/// {"k": list of `count` empty lists}: 1 + 1 + 1 + count values.
Bytes listOfEmptyLists(size_t count) {
    return map(1) + str("k") + array32(count) + repeated(array(0), count);
}

TEST(MessagePackDecoderBoundsTest, HostileShapesAreRefusedWithBoundedMemory) {
    const size_t largest = MessagePackDecoder::kMaxMessageBytes;
    struct Case {
        const char* what;
        std::function<Bytes()> frame;
    };
    const Case cases[] = {
        {"a list of empty lists filling the largest message",
         [&] { return array32(largest - 5) + repeated(array(0), largest - 5); }},
        {"a map of empty maps filling the largest message",
         [&] { return raw({0xdf}) + bigEndian((largest - 5) / 2, 4) + repeated(str("") + map(0), (largest - 5) / 2); }},
        {"lists nested far beyond the depth cap", [] { return repeated(array(1), 100000) + nil(); }},
        {"a list whose count the bytes back but one message may not hold",
         [] { return listOfEmptyLists(MessagePackDecoder::kMaxValues); }},
        {"values spread over many small lists",
         [] {
             // 0xdc 0xff 0xfe is an array16 of 65534 elements. Each element is a list plus four
             // nils, five values, so 327670 values arrive through lists that are each small.
             return map(1) + str("k") + raw({0xdc, 0xff, 0xfe}) + repeated(array(4) + repeated(nil(), 4), 65534);
         }},
        {"a message larger than the largest one",
         [&] { return map(1) + str("k") + raw({0xc6}) + bigEndian(largest, 4) + Bytes(largest, 0x41); }},
    };
    for (const auto& c : cases) {
        const Bytes frame = c.frame();
        test::StdoutCapture out;
        bool decoded = true;
        // decoded starts as true, so a case fails if the lambda never stores a result.
        const double megabytes =
            test::peakMegabytesDuring([&] { decoded = MessagePackDecoder(frame).getObject() != nullptr; });
        EXPECT_FALSE(decoded) << c.what;
        // rfind from position 0 can only match at the start, so this checks that stdout begins
        // with the failure prefix.
        EXPECT_EQ(out.take().rfind(kBoundsUnpackFailure, 0), 0u) << c.what;
        EXPECT_LT(megabytes, 64.0) << c.what;
    }
}

TEST(MessagePackDecoderBoundsTest, ValueBudgetIsExactAndItsLargestTreeStaysSmall) {
    // The map, its key and the list are three values of the budget.
    const Bytes fits = listOfEmptyLists(MessagePackDecoder::kMaxValues - 3);
    const Bytes oneMore = listOfEmptyLists(MessagePackDecoder::kMaxValues - 2);

    std::shared_ptr<const MessagePackMap> object;
    const double megabytes = test::peakMegabytesDuring([&] { object = MessagePackDecoder(fits).getObject(); });
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->find("k")->asArray());
    EXPECT_EQ(object->find("k")->asArray()->size(), MessagePackDecoder::kMaxValues - 3);
    EXPECT_LT(megabytes, 64.0);

    // Captures the failure message so it stays out of the test log.
    test::StdoutCapture out;
    EXPECT_FALSE(MessagePackDecoder(oneMore).getObject());
}

TEST(MessagePackDecoderBoundsTest, ImagesAndRecordListsDecodeByteExactly) {
    Bytes image(5 * 1024 * 1024);
    // Each byte varies with its index, so a shifted or dropped byte anywhere in the 5 MiB breaks
    // the comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    // An array16 header, since 2000 elements are more than the 15 a fixarray holds.
    Bytes records = raw({0xdc}) + bigEndian(2000, 2);
    for (int i = 0; i < 2000; ++i) {
        records =
            std::move(records) + map(2) + kv("name", str("type " + std::to_string(i))) + kv("rank", fixint(i % 100));
    }
    const Bytes frame =
        map(2) + kv("command", str("OCR")) +
        kv("data", map(2) + str("image") + raw({0xc6}) + bigEndian(image.size(), 4) + image + kv("records", records));

    MessagePackDecoder decoder(frame);
    ASSERT_TRUE(decoder.getObject());
    const auto data = decoder.getObject()->getObject("data");
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->find("image")->asBinary());
    EXPECT_TRUE(*data->find("image")->asBinary() == image);
    const auto* list = data->find("records")->asArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2000u);
    EXPECT_EQ(*(*list)[1999].asMap()->find("name")->asString(), "type 1999");
    // 1999 % 100 = 99.
    EXPECT_EQ((*list)[1999].asMap()->find("rank")->asInt64(), 99);
}

}  // namespace
}  // namespace kavri
