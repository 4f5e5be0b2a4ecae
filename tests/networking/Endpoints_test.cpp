/*
 * Checks how `KavriNetworkConfiguration` builds its endpoint table from two domains and picks an
 * endpoint for a token. A complete token is matched by prefix and exact length, while a token
 * still being typed is matched by prefix and the shortest pattern it fits. The tests also cover
 * the helpers that read group lengths from a pattern and count a token's characters.
 */
#include <gtest/gtest.h>

#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/TokenCharacters.hpp"

namespace kavri {
namespace {

// The table is built once at namespace scope and read by every test below.
const KavriNetworkConfiguration table("main.test", "second.test");

TEST(Endpoints, TableBuildsEveryUrlFromWordAndDomain) {
    ASSERT_EQ(table.endpoints.size(), 12u);
    // The first entry sets the URL scheme for the rest: the word "dev" goes between the service
    // name and the main domain, and the websocket URL adds the `/ws/v1` path to the ai host.
    const auto& dev = *table.endpoints[0];
    EXPECT_EQ(dev.prefix, "DEV");
    EXPECT_EQ(dev.api, "https://api.dev.main.test/");
    EXPECT_EQ(dev.ai, "https://ai.dev.main.test/");
    EXPECT_EQ(dev.ws, "wss://ai.dev.main.test/ws/v1");
    EXPECT_EQ(table.endpoints[9]->api, "https://api.staging1.main.test/");
    // Entry 10 uses the second domain with no word at all, and its token pattern has three groups.
    const auto& integration = *table.endpoints[10];
    EXPECT_EQ(integration.prefix, "INT");
    EXPECT_EQ(integration.ws, "wss://ai.second.test/ws/v1");
    EXPECT_EQ(integration.pattern, ".{3}-.{6}-.{2}$");
    EXPECT_EQ(table.endpoints[11]->api, "https://api.test.second.test/");
    // An empty token selects the live endpoint, which has an empty prefix and no word before the
    // domain.
    auto live = table.endpointForToken("");
    EXPECT_EQ(live->prefix, "");
    EXPECT_EQ(live->ws, "wss://ai.main.test/ws/v1");
    // An endpoint built without a pattern gets the three-then-five-character pattern.
    EXPECT_EQ(KavriEndpoint("X", "a", "b", "c").pattern, ".{3}-.{5}$");
}

TEST(Endpoints, CompleteTokenSelectsByPrefixAndLength) {
    struct Case {
        const char* token;
        const char* api;
    };
    // Both `TST` endpoints share a prefix and differ only in length: 8 characters select the main
    // domain and 11 the second. A token must match a length exactly, since 12 or 9 characters fall
    // to live. A dash is optional, as `DEVABCDE` shows. Prefixes are case-sensitive. `INT` with
    // the short length falls to live because its only pattern has 11 characters.
    const Case cases[] = {
        {"DEV-ABCDE", "https://api.dev.main.test/"},   {"DEVABCDE", "https://api.dev.main.test/"},
        {"TST-ABCDE", "https://api.test.main.test/"},  {"TST-ABCDEF-GH", "https://api.test.second.test/"},
        {"INT-ABCDEF-GH", "https://api.second.test/"}, {"INT-ABCDE", "https://api.main.test/"},
        {"XYZ-ABCDE", "https://api.main.test/"},       {"", "https://api.main.test/"},
        {"dev-abcde", "https://api.main.test/"},       {"DEV-ABCDEFGHI", "https://api.main.test/"},
        {"DEV-ABCDEF", "https://api.main.test/"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.endpointForToken(c.token)->api, c.api) << c.token;
}

TEST(Endpoints, TokenBeingTypedSelectsTheShortestPatternThatStillFits) {
    struct Case {
        const char* text;
        const char* api;
    };
    // `TST-A` has 4 counted characters and still fits the 8-character pattern. `TST-ABCDEF` has 9,
    // which goes past it, so the 11-character pattern is chosen. Fifteen characters go past both
    // patterns yet still keep `TST`'s longest one. An unfinished prefix such as `TS` stays on
    // live.
    const Case cases[] = {
        {"TST-A", "https://api.test.main.test/"},
        {"TST-ABCDEF", "https://api.test.second.test/"},
        {"TSTABCDEFGHIJKL", "https://api.test.second.test/"},
        {"TS", "https://api.main.test/"},
        {"DEV", "https://api.dev.main.test/"},
        {"", "https://api.main.test/"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.endpointForTokenBeingEntered(c.text)->api, c.api) << c.text;
}

TEST(Endpoints, ExpectedTokenLengthSumsTheGroups) {
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(".{3}-.{5}$"), 8);
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(".{3}-.{6}-.{2}$"), 11);
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(".{12}$"), 12);
    // An empty pattern, a non-digit group and a group count too large to hold all give 0, not a
    // partial sum.
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(""), 0);
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(".{a}-$"), 0);
    EXPECT_EQ(KavriNetworkConfiguration::expectedTokenLength(".{99999999999999999999}"), 0);
}

TEST(TokenCharacters, GroupLengthsReadTheDigitsOfEachGroup) {
    // Unlike the length sum, a group of zero or one whose count overflows is dropped while the
    // other groups are kept. A non-digit group yields no groups at all.
    const std::pair<const char*, std::vector<size_t>> cases[] = {
        {".{3}-.{5}$", {3, 5}}, {".{3}-.{6}-.{2}$", {3, 6, 2}},        {".{12}$", {12}}, {"", {}}, {".{a}-$", {}},
        {".{0}-.{4}$", {4}},    {".{99999999999999999999}-.{2}", {2}},
    };
    for (const auto& [pattern, groups] : cases) EXPECT_EQ(TokenCharacters::groupLengths(pattern), groups) << pattern;
}

TEST(TokenCharacters, CountsCharactersNotBytesAndSkipsDashes) {
    // A token written in multi-byte characters counts the same 8 as `DEV-ABCDE`. A stray byte that
    // starts no character still counts as one.
    const std::pair<const char*, size_t> cases[] = {
        {"", 0},          {"---", 0},
        {"DEV-ABCDE", 8}, {"\xD0\x94\xD0\x95\xD0\x92-\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94", 8},
        {"\xFF-A", 2},
    };
    for (const auto& [token, count] : cases) EXPECT_EQ(TokenCharacters::countWithoutDashes(token), count) << token;
}

TEST(Endpoints, HostNamesListEveryServedHostOnce) {
    auto hosts = table.hostNames();
    // The count of 26 pins the whole host list, and the first host is the first endpoint's api
    // host.
    EXPECT_EQ(hosts.size(), 26u);
    EXPECT_EQ(hosts.front(), "api.dev.main.test");
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), "ai.main.test"), hosts.end());
}

}  // namespace
}  // namespace kavri
