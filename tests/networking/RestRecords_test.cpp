/*
 * Checks how the REST records read server JSON and write request JSON, and the static helpers of
 * `KavriRESTClient`. A value of the wrong JSON type is never coerced; the field keeps its default.
 * A session key is read under different keys by the two response types.
 */
#include <gtest/gtest.h>

#include "networking/KavriRESTClient.hpp"
#include "networking/rest/StartIdentRequest.hpp"

namespace kavri {
namespace {

using nlohmann::json;

TEST(RestRecords, InfoResponseReadsOnlyValuesOfTheRightType) {
    // The flag is read only inside `settings`, not at the top level.
    InfoResponse info(json{{"shortname", "x"}, {"settings", {{"isdraxion", true}}}});
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.shortName, "x");
    EXPECT_TRUE(info.isDraxion);
    EXPECT_EQ(info.sessionKey, "");

    // The id as a string and the short name as a number both fall back to defaults instead of
    // being converted.
    InfoResponse topLevelFlag(json{{"isdraxion", true}, {"id", "42"}, {"shortname", 5}});
    EXPECT_FALSE(topLevelFlag.isDraxion);
    EXPECT_EQ(topLevelFlag.id, 0);
    EXPECT_EQ(topLevelFlag.shortName, "");

    InfoResponse full(json{{"id", 9}, {"kavri.platform.sessionKey", "K"}, {"settings", {{"isdraxion", "yes"}}}});
    EXPECT_EQ(full.id, 9);
    EXPECT_EQ(full.sessionKey, "K");
    EXPECT_FALSE(full.isDraxion);
    // `settings` is kept as given, even though its flag was a string and was not read.
    EXPECT_EQ(full.settings, json({{"isdraxion", "yes"}}));

    EXPECT_EQ(InfoResponse(json::array()).id, 0);
    // A non-object body and a fractional id both give id 0.
    EXPECT_EQ(InfoResponse(json{{"id", 1.5}}).id, 0);
}

TEST(RestRecords, BaseResponseReadsTheStartKeyOnly) {
    // `BaseResponse` ignores the dotted key that `InfoResponse` reads, and takes the camel-case
    // key instead.
    EXPECT_EQ(BaseResponse(json{{"kavri.platform.sessionKey", "K"}}).sessionKey, "");
    BaseResponse reply(json{{"kavriPlatformSessionKey", "K"}, {"id", 3}, {"shortname", "s"}});
    EXPECT_EQ(reply.sessionKey, "K");
    EXPECT_EQ(reply.id, 3);
    EXPECT_EQ(reply.shortName, "s");
}

TEST(RestRecords, StartRequestWritesTheClientRecordOnlyWhenPresent) {
    StartIdentRequest request;
    request.token = "DEV-ABCDE";
    // With no client record set, the encoded request holds only the token.
    EXPECT_EQ(request.encode(), json({{"token", "DEV-ABCDE"}}));
    request.clientInfo = ClientInfo{};
    auto encoded = request.encode();
    // A default-built record still writes all 13 fields, each with its zero or empty value.
    ASSERT_EQ(encoded["clientInfo"].size(), 13u);
    EXPECT_EQ(encoded["clientInfo"]["flashLight"], false);
    EXPECT_EQ(encoded["clientInfo"]["screenWidth"], 0);
    EXPECT_EQ(encoded["clientInfo"]["language"], "");
}

TEST(RestRecords, StartCallTokenDefaultsToTheBuildSetting) {
    EXPECT_EQ(KavriRESTClient().startCallToken, KavriRESTClient::defaultStartCallToken());
    EXPECT_FALSE(KavriRESTClient::defaultStartCallToken().empty());
}

TEST(RestRecords, FontAddressNeedsNoNetwork) {
    KavriRESTClient client(KavriEndpoint("DEV", "https://api.x/", "https://ai.x/", "wss://ai.x/ws/v1"));
    EXPECT_EQ(client.buildFontURL("S1", "bold"), "https://ai.x/api/v1/resources/S1/font/bold");
    // A session key from the server never leaves its own path segment.
    EXPECT_EQ(client.buildFontURL("../x?y#z w", "bold"), "https://ai.x/api/v1/resources/..%2Fx%3Fy%23z%20w/font/bold");
    // A key that is exactly ".." has its dots encoded as well.
    EXPECT_EQ(client.buildFontURL("..", "bold"), "https://ai.x/api/v1/resources/%2E%2E/font/bold");
}

TEST(RestRecords, OnlyA2xxJsonObjectIsAReply) {
    // A reply needs a status from 200 through 299 inclusive.
    EXPECT_TRUE(KavriRESTClient::replyObject(200, "{}"));
    EXPECT_TRUE(KavriRESTClient::replyObject(299, R"({"a":1})"));
    EXPECT_FALSE(KavriRESTClient::replyObject(199, "{}"));
    EXPECT_FALSE(KavriRESTClient::replyObject(300, "{}"));
    // The body must parse completely as a JSON object; arrays, scalars, null, truncated text and
    // trailing text are all refused.
    for (const char* body : {"", "[]", "\"x\"", "12", "null", "{", "{\"a\":1} trailing"}) {
        EXPECT_FALSE(KavriRESTClient::replyObject(200, body)) << body;
    }
}

}  // namespace
}  // namespace kavri
