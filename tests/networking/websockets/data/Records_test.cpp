/*
 * Checks the records carried inside server messages: how each reads itself from a decoded map with
 * map, how it writes itself with packed, and the Corners geometry helpers. Readers copy only
 * values of the expected MessagePack kind and otherwise keep what the record already held. List
 * readers take a list only when every element is readable. Several records are round-tripped by
 * decoding their own packed bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ManualClockFixture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"
#include "networking/websockets/data/ConfirmMessage.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "networking/websockets/data/DocumentOption.hpp"
#include "networking/websockets/data/DocumentOrientation.hpp"
#include "networking/websockets/data/DocumentType.hpp"
#include "networking/websockets/data/Message.hpp"
#include "networking/websockets/data/OCRResult.hpp"
#include "networking/websockets/data/UserInputField.hpp"
#include "networking/websockets/data/UserInputResult.hpp"

namespace kavri {
namespace {

using namespace wire;

/// Decodes a frame that must be a map.
std::shared_ptr<const MessagePackMap> decode(const Bytes& frame) {
    auto object = MessagePackDecoder(frame).getObject();
    EXPECT_TRUE(object);
    // On failure, the expectation above is recorded and an empty map is returned, so callers that
    // dereference the result read nothing instead of a null pointer.
    return object ? object : std::make_shared<MessagePackMap>();
}

TEST(CornersTest, PacksToEightFloat32Entries) {
    Bytes expected = raw({0x88});
    for (const char* key : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"}) {
        // Each entry is a two-character fixstr key (three bytes) and a float32 head 0xca with four
        // value bytes. Eight entries after the 0x88 header make 1 + 8 * 8 = 65 bytes.
        expected = expected + str(key) + raw({0xca, 0, 0, 0, 0});
    }
    Corners empty;
    EXPECT_EQ(empty.packed(), expected);
    EXPECT_EQ(expected.size(), 65u);
    EXPECT_TRUE(empty.isEmpty());

    Corners corners(1.5f, 2, 3, 4, 5, 6, 7, 8);
    const Bytes bytes = corners.packed();
    // Bytes 1 to 8 are the first entry, so x1 is written first.
    EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 9), str("x1") + raw({0xca, 0x3f, 0xc0, 0x00, 0x00}));
    Corners back;
    back.map(*decode(bytes));
    EXPECT_EQ(back.array(), corners.array());
}

TEST(CornersTest, Geometry) {
    Corners axis(0, 0, 10, 0, 10, 5, 0, 5);
    // width and height are the spans between the smallest and largest x and y over all four
    // corners. cgRect is that bounding box, placed at the smallest x and y.
    EXPECT_EQ(axis.width(), 10);
    EXPECT_EQ(axis.height(), 5);
    EXPECT_EQ(axis.cgRect(), platform::Rect(0, 0, 10, 5));

    Corners shifted(3, 4, 13, 4, 13, 9, 3, 9);
    EXPECT_EQ(shifted.width(), 10);
    EXPECT_EQ(shifted.cgRect(), platform::Rect(3, 4, 10, 5));
    // normalized moves the shifted quad back by its offset (3, 4), giving the axis-aligned quad at
    // the origin.
    EXPECT_EQ(shifted.normalized()->array(), axis.array());

    // Here x runs from 1 to 9 and y from 1 to 8, so width is 8, height is 7 and the box starts at
    // (1, 1).
    Corners tilted(2, 1, 9, 3, 8, 8, 1, 6);
    EXPECT_EQ(tilted.width(), 8);
    EXPECT_EQ(tilted.height(), 7);
    EXPECT_EQ(tilted.cgRect(), platform::Rect(1, 1, 8, 7));

    Corners square(2, 4, 6, 4, 6, 8, 2, 8);
    // The two-argument form scales x by 2 and y by 0.5, so (6, 8) becomes (12, 4). It returns a
    // new object and leaves the source unchanged, and the one-argument form scales both axes
    // alike.
    auto scaled = square.multipliedBy(2, 0.5f);
    EXPECT_EQ(scaled->array(), (std::array<float, 8>{4, 2, 12, 2, 12, 4, 4, 4}));
    EXPECT_EQ(square.array(), (std::array<float, 8>{2, 4, 6, 4, 6, 8, 2, 8}));
    EXPECT_EQ(square.multipliedBy(0.5f)->array(), (std::array<float, 8>{1, 2, 3, 2, 3, 4, 1, 4}));
    EXPECT_NE(square.normalized().get(), &square);
}

TEST(CornersTest, EmptinessComparesWithZeroAsFloat) {
    Corners onlyX3;
    onlyX3.x3 = 0.25f;
    // isEmpty compares every coordinate with zero as a float. -0.0f compares equal and counts as
    // empty, while NaN compares unequal to everything and so does not.
    EXPECT_FALSE(onlyX3.isEmpty());
    Corners negativeZero;
    negativeZero.x1 = -0.0f;
    EXPECT_TRUE(negativeZero.isEmpty());
    Corners nan;
    nan.y4 = std::nanf("");
    EXPECT_FALSE(nan.isEmpty());
}

TEST(CornersTest, ReadingTakesFloatsOnlyAndKeepsWhatIsMissing) {
    Corners corners(9, 9, 9, 9, 9, 9, 9, 9);
    // A float64 value is accepted as a float and an integer is not. Coordinates missing from the
    // map keep their earlier value 9.
    corners.map(*decode(map(2) + kv("x1", f64(1.5)) + kv("y1", fixint(7))));
    EXPECT_EQ(corners.array(), (std::array<float, 8>{1.5f, 9, 9, 9, 9, 9, 9, 9}));

    // When the named key holds a string, a list or nil instead of a map, no coordinate changes.
    for (const Bytes& value : {str("x"), array(1) + fixint(1), nil()}) {
        Corners kept(1, 2, 3, 4, 5, 6, 7, 8);
        kept.map(*decode(map(1) + kv("corners", value)), "corners");
        EXPECT_EQ(kept.array(), (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    Corners nested;
    // With a key, the coordinates are read from the nested map under it.
    nested.map(*decode(map(1) + kv("corners", map(1) + kv("y4", f32(2.5f)))), "corners");
    EXPECT_EQ(nested.y4, 2.5f);
}

TEST(DocumentTypeTest, RawValuesAndReaders) {
    ASSERT_EQ(allDocumentTypeCases.size(), 8u);
    EXPECT_EQ(allDocumentTypeCases.back(), DocumentType::UNKNOWN);
    EXPECT_EQ(allDocumentTypeCases[6], DocumentType::IDCARD_PAPER);
    // Name lookup is case sensitive and does not trim spaces.
    EXPECT_EQ(documentTypeFromRawValue("IDCARD_PAPER"), DocumentType::IDCARD_PAPER);
    EXPECT_EQ(documentTypeFromRawValue("passport"), std::nullopt);
    EXPECT_EQ(documentTypeFromRawValue(" PASSPORT"), std::nullopt);
    // packed writes a one-entry map under the key DocumentType, and map without a key reads that
    // same form back, which the round-trip loop below relies on.
    EXPECT_EQ(packed(DocumentType::PASSPORT), map(1) + str("DocumentType") + str("PASSPORT"));

    struct Case {
        Bytes value;
        DocumentType expected;
    };
    // An unknown name becomes UNKNOWN, while a value that is not a string leaves the starting
    // RESIDENCE_PERMIT in place.
    const Case cases[] = {
        {str("IDCARD_PAPER"), DocumentType::IDCARD_PAPER}, {str("passport"), DocumentType::UNKNOWN},
        {str("UNKNOWN"), DocumentType::UNKNOWN},           {fixint(1), DocumentType::RESIDENCE_PERMIT},
        {nil(), DocumentType::RESIDENCE_PERMIT},           {array(0), DocumentType::RESIDENCE_PERMIT},
    };
    for (const auto& c : cases) {
        DocumentType type = DocumentType::RESIDENCE_PERMIT;
        map(type, *decode(map(1) + kv("t", c.value)), "t");
        EXPECT_EQ(type, c.expected) << rawValue(c.expected);
    }
    for (DocumentType type : allDocumentTypeCases) {
        DocumentType back = DocumentType::PASSPORT;
        map(back, *decode(packed(type)));
        EXPECT_EQ(back, type);
    }
    EXPECT_EQ(documentOrientationFromRawValue("DOWN"), DocumentOrientation::DOWN);
    EXPECT_EQ(documentOrientationFromRawValue("down"), std::nullopt);
}

TEST(DocumentOptionTest, TypesFromNamesOrFromMaps) {
    struct Case {
        const char* what;
        Bytes types;  // value of "document_types"; empty bytes: key absent
        std::vector<DocumentType> expected;
    };
    const std::vector<DocumentType> start{DocumentType::DRIVERS_LICENSE};
    // A list of names drops the unknown ones. A list of maps reads each through its DocumentType
    // entry, and an empty map gives UNKNOWN. In the mixed list, the name yields UNKNOWN instead of
    // PASSPORT. When the key is absent or not a list, the previous types stay.
    const Case cases[] = {
        {"names",
         array(3) + str("PASSPORT") + str("nope") + str("IDCARD_PAPER"),
         {DocumentType::PASSPORT, DocumentType::IDCARD_PAPER}},
        {"unknown names only", array(1) + str("nope"), {}},
        {"empty list", array(0), {}},
        {"absent", {}, start},
        {"nil", nil(), start},
        {"a string", str("PASSPORT"), start},
        {"maps",
         array(2) + (map(1) + kv("DocumentType", str("IDCARD"))) + map(0),
         {DocumentType::IDCARD, DocumentType::UNKNOWN}},
        {"mixed",
         array(2) + str("PASSPORT") + (map(1) + kv("DocumentType", str("IDCARD"))),
         {DocumentType::UNKNOWN, DocumentType::IDCARD}},
    };
    for (const auto& c : cases) {
        DocumentOption option;
        option.documentTypes = start;
        const Bytes frame = c.types.empty() ? map(0) : map(1) + kv("document_types", c.types);
        option.map(*decode(frame));
        EXPECT_EQ(option.documentTypes, c.expected) << c.what;
        EXPECT_EQ(option.countryCode, "") << c.what;
    }
}

TEST(DocumentOptionTest, DictionaryReaderNamesOptionsAndRoundTrips) {
    auto existing = std::make_shared<DocumentOption>();
    existing->countryCode = "old";
    std::map<std::string, std::shared_ptr<DocumentOption>> options{{"Germany", existing}, {"Austria", existing}};
    const Bytes frame =
        map(1) + kv("document_options", map(3) +
                                            kv("Germany", map(2) + kv("country_code", str("DEU")) +
                                                              kv("document_types", array(1) + str("PASSPORT"))) +
                                            kv("France", nil()) + kv("Spain", str("x")));
    // Each entry whose value is a map becomes an option named after its key, so Germany gets
    // countryName "Germany". Entries holding nil or a string are skipped, and Austria, absent from
    // the frame, keeps its existing object.
    map(options, *decode(frame), "document_options");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options["Germany"]->countryName, "Germany");
    EXPECT_EQ(options["Germany"]->countryCode, "DEU");
    EXPECT_EQ(options["Austria"], existing);

    DocumentOption option;
    option.countryCode = "AUT";
    option.documentTypes = {DocumentType::PASSPORT, DocumentType::RESIDENCE_PERMIT};
    option.countryName = "Austria";
    DocumentOption back;
    back.map(*decode(option.packed()));
    EXPECT_EQ(back.countryCode, "AUT");
    EXPECT_EQ(back.documentTypes, option.documentTypes);
    // packed does not write countryName, so it is empty after the round trip.
    EXPECT_EQ(back.countryName, "");
}

TEST(ClassificationResultTest, ProbabilityOnlyFromDoublePrecision) {
    struct Case {
        Bytes probability;
        double expected;
    };
    // probability is taken only from a float64. float32, integer and string values leave it at
    // 0.0, while classification is still read.
    const Case cases[] = {{f64(0.93), 0.93}, {f32(0.93f), 0.0}, {fixint(1), 0.0}, {str("0.9"), 0.0}};
    for (const auto& c : cases) {
        ClassificationResult result;
        result.map(*decode(map(2) + kv("classification", str("ID")) + kv("probability", c.probability)));
        EXPECT_EQ(result.classification, "ID");
        EXPECT_EQ(result.probability, c.expected);
    }
    ClassificationResult result;
    result.classification = "PASS";
    result.probability = 0.5;
    // packed always writes probability as float64, which is the one kind the reader accepts.
    EXPECT_EQ(result.packed(), map(2) + kv("classification", str("PASS")) + kv("probability", f64(0.5)));
    ClassificationResult back;
    back.map(*decode(result.packed()));
    EXPECT_EQ(back.classification, "PASS");
    EXPECT_EQ(back.probability, 0.5);
}

TEST(ClassificationResultTest, ListAndDictionaryReaders) {
    const Bytes one = map(1) + kv("classification", str("A"));
    std::vector<std::shared_ptr<ClassificationResult>> list;
    map(list, *decode(map(1) + kv("c", array(2) + one + str("x"))), "c");
    // The second element is a string, so the whole list is rejected and the target stays empty.
    EXPECT_TRUE(list.empty());
    map(list, *decode(map(1) + kv("c", array(2) + one + (map(1) + kv("classification", str("B"))))), "c");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->classification, "A");
    EXPECT_EQ(list[1]->classification, "B");

    std::map<std::string, std::shared_ptr<ClassificationResult>> dictionary;
    map(dictionary, *decode(map(1) + kv("o", map(2) + kv("k1", nil()) + kv("k2", one))), "o");
    // Unlike the list reader, the dictionary reader skips an entry holding nil and still reads the
    // others.
    ASSERT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary["k2"]->classification, "A");
}

TEST(OCRResultTest, ListReaderAppendsAndLogsEachResult) {
    test::LogCapture log;
    std::vector<std::shared_ptr<OCRResult>> results;
    const Bytes frame = map(2) +
                        kv("ok", array(2) +
                                     (map(3) + kv("plain_text", str("Ann")) + kv("field_type", str("firstname")) +
                                      kv("mrz", boolean(true))) +
                                     (map(2) + kv("plain_text", str("X")) + kv("mrz", fixint(1)))) +
                        kv("bad", array(2) + map(0) + str("s"));
    // The bad list holds a string, so nothing is read from it and nothing is logged.
    map(results, *decode(frame), "bad");
    EXPECT_TRUE(results.empty());
    map(results, *decode(frame), "ok");
    ASSERT_EQ(results.size(), 2u);
    // mrz is read only from a boolean, so the integer 1 leaves it false. The missing field_type
    // stays empty, which gives the double space in the second log line.
    EXPECT_TRUE(results[0]->mrz);
    EXPECT_FALSE(results[1]->mrz);
    EXPECT_EQ(results[1]->fieldType, "");
    // Only the field's kind and length are logged, never the read text.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"OCRService | RESULT: firstname (3 characters)",
                                                        "OCRService | RESULT:  (1 characters)"}));

    OCRResult back;
    back.map(*decode(results[0]->packed()));
    EXPECT_EQ(back.plainText, "Ann");
    EXPECT_EQ(back.fieldType, "firstname");
    EXPECT_TRUE(back.mrz);
}

TEST(OCRResultTest, LogLineCountsCharactersNotBytes) {
    struct Case {
        std::string text;
        size_t characters;
    };
    const Case cases[] = {
        {"M\xC3\xBCller", 6},             // two bytes for the umlaut
        {"\xE6\x9D\xB1\xE4\xBA\xAC", 2},  // three bytes each
        {"\xF0\x9F\x98\x80", 1},          // four bytes, beyond the 16-bit plane
        {"Mu\xCC\x88ller", 7},            // a combining mark is a character of its own
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        std::vector<std::shared_ptr<OCRResult>> results;
        // Only plain_text is sent, so each line has an empty field type and differs only in the
        // count. The count is in code points, not bytes: the first case is 7 bytes but 6
        // characters.
        map(results, *decode(map(1) + kv("ok", array(1) + (map(1) + kv("plain_text", str(c.text))))), "ok");
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{"OCRService | RESULT:  (" + std::to_string(c.characters) + " characters)"})
            << c.text;
    }
}

TEST(UserInputTest, FieldsWithOptionsReadAndRoundTrip) {
    const Bytes option = map(2) + kv("value", str("v")) + kv("label", str("L"));
    const Bytes frame =
        map(1) +
        kv("input_configs", array(2) +
                                (map(5) + kv("field_type", str("city")) + kv("field_label", str("label.city")) +
                                 kv("mandatory", boolean(true)) + kv("dropdown", fixint(1)) +
                                 kv("options", array(2) + option + (map(1) + kv("label", str("only label"))))) +
                                (map(2) + kv("field_type", str("zip")) + kv("options", array(2) + option + str("x"))));
    std::vector<std::shared_ptr<UserInputField>> fields;
    // The zip field's options hold a string, so all its options are dropped while the field itself
    // is kept. An option without a value gets an empty one.
    map(fields, *decode(frame), "input_configs");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->fieldLabel, "label.city");
    EXPECT_TRUE(fields[0]->mandatory);
    // dropdown is read only from a boolean, so the integer 1 leaves it false. It is set by hand
    // below so that the round trip shows packed writes it.
    EXPECT_FALSE(fields[0]->dropdown);
    ASSERT_EQ(fields[0]->options.size(), 2u);
    EXPECT_EQ(fields[0]->options[1]->value, "");
    EXPECT_EQ(fields[0]->options[1]->label, "only label");
    EXPECT_EQ(fields[1]->fieldType, "zip");
    EXPECT_TRUE(fields[1]->options.empty());

    fields[0]->dropdown = true;
    UserInputField back;
    back.map(*decode(fields[0]->packed()));
    EXPECT_EQ(back.fieldType, "city");
    EXPECT_TRUE(back.mandatory);
    EXPECT_TRUE(back.dropdown);
    ASSERT_EQ(back.options.size(), 2u);
    EXPECT_EQ(back.options[0]->value, "v");

    // A default result still writes both keys, as empty strings.
    EXPECT_EQ(UserInputResult().packed(), map(2) + kv("field_type", str("")) + kv("value", str("")));
}

TEST(ServerMessagesTest, FeedbackAndConfirmationMessages) {
    Message feedback;
    feedback.map(*decode(map(2) + kv("title_key", str("t")) + kv("display_duration", f64(2.5))));
    EXPECT_EQ(feedback.key, "t");
    EXPECT_EQ(feedback._description, "");
    // display_duration sent as a float64 is not taken, so it stays 0, the same value a default
    // Message packs as an integer.
    EXPECT_EQ(feedback.displayDuration, 0);
    EXPECT_EQ(Message().packed(),
              map(3) + kv("title_key", str("")) + kv("description_key", str("")) + kv("display_duration", fixint(0)));

    ConfirmMessage confirm;
    confirm.map(*decode(map(4) + kv("title_key", str("t")) + kv("accept_key", str("yes")) +
                        kv("title_params", array(3) + str("a") + str("b") + fixint(1)) +
                        kv("description_params", array(2) + str("p0") + str("p1"))));
    EXPECT_EQ(confirm.title, "t");
    EXPECT_EQ(confirm.confirmKey, "yes");
    // accept_key is read into confirmKey. title_params holds an integer among its strings, so that
    // whole list is dropped, while description_params fills messageParams.
    EXPECT_TRUE(confirm.titleParams.empty());
    EXPECT_EQ(confirm.messageParams, (std::vector<std::string>{"p0", "p1"}));

    ConfirmMessage back;
    back.map(*decode(confirm.packed()));
    EXPECT_EQ(back.confirmKey, "yes");
    EXPECT_EQ(back.messageParams, confirm.messageParams);
}

}  // namespace
}  // namespace kavri
