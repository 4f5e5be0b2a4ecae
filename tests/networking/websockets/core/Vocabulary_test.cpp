/*
 * Checks the shared enums and version text. Command and SessionState convert to and from their
 * exact case names. The map readers turn an unknown name into NONE but leave the target untouched
 * when the value is not a string. Version::major reads the leading integer of a version string.
 */
#include <gtest/gtest.h>

#include <string>

#include "WireBytes.hpp"
#include "networking/websockets/core/Command.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/core/Version.hpp"

namespace kavri {
namespace {

using namespace wire;

TEST(VocabularyTest, DeclarationOrderAndRawValues) {
    // The counts and raw integers pin the declaration order, so adding or reordering cases fails
    // here. Every case must also round-trip through its name.
    ASSERT_EQ(allCommandCases.size(), 32u);
    ASSERT_EQ(allSessionStateCases.size(), 41u);
    EXPECT_EQ(static_cast<int>(Command::NONE), 23);
    EXPECT_EQ(static_cast<int>(SessionState::NONE), 0);
    EXPECT_EQ(static_cast<int>(SessionState::BACK_TRACKING_CONFIRMATION), 13);
    EXPECT_EQ(static_cast<int>(SessionState::BACK_DOCUMENT_IMAGE_CAPTURE), 17);
    EXPECT_EQ(rawValue(Command::USER_FEEDBACK), "USER_FEEDBACK");
    EXPECT_EQ(rawValue(SessionState::FINISH_DOCUMENT_COMPONENT), "FINISH_DOCUMENT_COMPONENT");
    for (Command c : allCommandCases) EXPECT_EQ(commandFromRawValue(rawValue(c)), c);
    for (SessionState s : allSessionStateCases) EXPECT_EQ(sessionStateFromRawValue(rawValue(s)), s);
    // Lookup is exact: lower case and mere prefixes do not match.
    EXPECT_EQ(commandFromRawValue("start"), std::nullopt);
    EXPECT_EQ(sessionStateFromRawValue("FINISH"), std::nullopt);
}

TEST(VocabularyTest, ReadersTurnUnknownTextIntoNoneAndIgnoreOtherKinds) {
    struct Case {
        Bytes value;
        Command command;
    };
    // Any string that is not an exact name, even an empty one or one with a trailing space,
    // becomes NONE.
    const Case commands[] = {
        {str("USER_FEEDBACK"), Command::USER_FEEDBACK},
        {str("user_feedback"), Command::NONE},
        {str(""), Command::NONE},
        {str("START "), Command::NONE},
        {fixint(4), Command::OCR},  // unchanged from the starting value
        {nil(), Command::OCR},
    };
    for (const auto& c : commands) {
        MessagePackDecoder decoder(map(1) + kv("command", c.value));
        Command command = Command::OCR;
        map(command, *decoder.getObject(), "command");
        EXPECT_EQ(command, c.command) << rawValue(c.command);
    }

    struct StateCase {
        Bytes value;
        SessionState state;
    };
    const StateCase states[] = {
        {str("FINISHED"), SessionState::FINISHED},
        {str("FINISH"), SessionState::NONE},
        {str("FRONT_OCR"), SessionState::FRONT_OCR},
        {fixint(4), SessionState::FRONT_OCR},
    };
    for (const auto& c : states) {
        MessagePackDecoder decoder(map(1) + kv("next_state", c.value));
        SessionState state = SessionState::FRONT_OCR;
        map(state, *decoder.getObject(), "next_state");
        EXPECT_EQ(state, c.state) << rawValue(c.state);
    }
}

TEST(VocabularyTest, MajorVersion) {
    struct Case {
        std::string text;
        int64_t major;
    };
    // major accepts one optional sign followed by digits, ending at a dot or at the end of the
    // text. Any other character, a bare sign, an empty integer part, or a value too large for
    // int64 gives 0. For example, "3." gives 3 and ".5" gives 0.
    const Case cases[] = {
        {"2.10.0", 2}, {"10", 10},  {"3.", 3},   {"+4.0", 4}, {"-1.5", -1}, {"", 0},
        {".5", 0},     {"v2.1", 0}, {" 2.1", 0}, {"2a.1", 0}, {"+-2.1", 0}, {"99999999999999999999.1", 0},
        {"+", 0},      {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Version::major(c.text), c.major) << '"' << c.text << '"';
    EXPECT_EQ(Version::major(Version::LIB_VERSION), 2);
}

}  // namespace
}  // namespace kavri
