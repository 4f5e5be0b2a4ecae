/*
 * Checks that Base64 encodes byte vectors to padded text and decodes it back. Decode gives a
 * result that tests false when the text's length, padding or characters are wrong. Its second
 * argument makes decode skip characters outside the alphabet before it checks what is left.
 */
#include "platform/foundation/Base64.hpp"

#include <gtest/gtest.h>

namespace kavri::platform {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
    // Inputs of 0 to 4 bytes cover each remainder modulo 3: a remainder of 1 gives two '=' and a
    // remainder of 2 gives one, as 'fo' gives 'Zm8='. The last input holds a NUL, so it is built
    // with an explicit length of 3.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [plain, encoded] : cases) {
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::encode(bytes), encoded);
        EXPECT_EQ(Base64::decode(encoded), bytes) << encoded;
    }
}

TEST(Base64, RejectsMalformedText) {
    for (const char* text : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Z=g=", "Zm9v\n"}) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
}

TEST(Base64, IgnoringUnknownCharactersSkipsLineBreaksAndOtherNoise) {
    EXPECT_EQ(Base64::decode("Zm9v\r\nYg==", true), (std::vector<uint8_t>{'f', 'o', 'o', 'b'}));
    EXPECT_EQ(Base64::decode("Z m*9v", true), (std::vector<uint8_t>{'f', 'o', 'o'}));
    // After '!' is dropped, 'Zm9vY' remains, which is five characters and so cannot be complete.
    EXPECT_FALSE(Base64::decode("Zm9v!Y", true)) << "what is left must still be well-formed";
}

}  // namespace
}  // namespace kavri::platform
