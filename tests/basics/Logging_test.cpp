/*
 * Tests AppLog's line format, per-component levels and whole-line console output, and ExtLog's
 * forwarding to a crash-report provider. LogCapture collects AppLog lines. CrashReportTest
 * installs an in-memory transport as the default and reads each sent body back as JSON. Before and
 * after each test it clears the shared crash client and the ExtLog provider. The crash tests cover
 * events dropped when there is no provider, the fingerprint and environment before configuration,
 * a breadcrumb trail restarted by start and capped at a thousand, and a failed client creation
 * that leaves no shared client behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "ManualClockFixture.hpp"
#include "basics/AppLog.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "platform/crash_report/CrashReportClient.hpp"

namespace kavri {
namespace {

using platform::CrashReportClient;
using platform::MemoryCrashReportTransport;

TEST(AppLogTest, LineFormIsTimeComponentMessageWithMillisecondsOn24HourClock) {
    // Setting TZ and calling tzset fixes the local time formatLine converts to, so the expected
    // hours hold on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2023-11-14 14:03:07.512 UTC
    const uint64_t millis = 1699970587512ULL;
    EXPECT_EQ(AppLog::formatLine(millis, "WebSockets", "Connected"), "14:03:07.512 | WebSockets | Connected");
    // The hour is padded to 00 on a 24-hour clock and 5 ms becomes .005.
    EXPECT_EQ(AppLog::formatLine(1699920007005ULL, "C", "m"), "00:00:07.005 | C | m");
}

TEST(AppLogTest, LevelsPerComponent) {
    struct Case {
        const char* component;
        bool info, debug, warn;
    };
    // Only OCRService is set to Debug; warnings print with a "WARNING: " prefix at every level
    // shown.
    const Case cases[] = {
        {"SomeService", true, false, true},  // no entry: global level Info
        {"WebSockets", true, false, true},   // entry Info, same as no entry
        {"OCRService", true, true, true},    // entry Debug
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        AppLog::info(c.component, "i");
        AppLog::debug(c.component, "d");
        AppLog::warn(c.component, "w");
        std::vector<std::string> expected;
        if (c.info) expected.push_back(std::string(c.component) + " | i");
        if (c.debug) expected.push_back(std::string(c.component) + " | d");
        if (c.warn) expected.push_back(std::string(c.component) + " | WARNING: w");
        // messages() leaves out the time stamp, so lines compare as "component | text".
        EXPECT_EQ(capture.messages(), expected) << c.component;
    }
}

TEST(AppLogTest, EveryLineCarriesAThreeDigitFractionTimeStamp) {
    test::LogCapture capture;
    AppLog::info("X", "hello");
    ASSERT_EQ(capture.lines().size(), 1u);
    // lines() keeps the stamp: two-digit hours, minutes and seconds and exactly three fraction
    // digits.
    EXPECT_TRUE(std::regex_match(capture.lines()[0], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} \| X \| hello)")));
}

// The host's progress lines are read off standard output line by line: a console line written on
// another thread at the same moment (a background load's progress) must never land inside one of
// them, nor one of them inside it.
TEST(AppLogTest, ConsoleLinesFromSeveralThreadsAtOnceComeOutWhole) {
    constexpr int kLines = 2000;
    const std::string printed = "loadGifAssetFile: inexist";
    const std::string other = "host | screen host";
    testing::internal::CaptureStdout();
    std::thread background([&] {
        for (int i = 0; i < kLines; ++i) AppLog::printLine(printed);
    });
    for (int i = 0; i < kLines; ++i) {
        // Each line is written whole and flushed at once, so any interleaving must come from the
        // background thread's printLine.
        std::fputs((other + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    background.join();
    std::istringstream output(testing::internal::GetCapturedStdout());
    int printedLines = 0, otherLines = 0;
    for (std::string line; std::getline(output, line);) {
        // A line that matches neither string is one broken into by the other thread's output.
        ASSERT_TRUE(line == printed || line == other) << "a line broken into by another: \"" << line << "\"";
        ++(line == printed ? printedLines : otherLines);
    }
    // Equal counts of 2000 also show no line was lost or merged into another.
    EXPECT_EQ(printedLines, kLines);
    EXPECT_EQ(otherLines, kLines);
}

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport = std::make_shared<MemoryCrashReportTransport>();
        CrashReportClient::setDefaultTransport(transport);
        // Clearing the shared client keeps a client made in an earlier test from receiving this
        // test's events.
        CrashReportClient::setShared(nullptr);
        ExtLog::setProvider(nullptr);
    }
    void TearDown() override {
        ExtLog::setProvider(nullptr);
        CrashReportClient::setShared(nullptr);
    }
    std::vector<nlohmann::json> sentEvents() const {
        std::vector<nlohmann::json> events;
        for (const auto& sent : transport->sent()) events.push_back(nlohmann::json::parse(sent.body));
        return events;
    }
    std::shared_ptr<MemoryCrashReportTransport> transport;
    // The part before the @ becomes the transport key and the last path segment the project number
    // in the events endpoint.
    const std::string dsn = "https://publickey@crash.example.invalid/42";
};

TEST_F(CrashReportTest, EventsWithoutAProviderAreDroppedQuietly) {
    ExtLog::e("nothing to send to");
    ExtLog::remember("ws", "request", ExternalLogLevel::info);
    ExtLog::setUserId("token");
    // Without a provider, errors, breadcrumbs and user settings all go nowhere.
    EXPECT_TRUE(transport->sent().empty());
}

TEST_F(CrashReportTest, FreshProviderSendsFingerprintOneAndEmptyEnvironmentUntilConfigured) {
    ExtLog::setProvider(std::make_shared<CrashReportLogProvider>(dsn));
    // This event goes out before any configuration: its fingerprint is ["1"] and its environment
    // empty.
    ExtLog::e("first");
    ExtLog::setUserId("ABC-123");
    ExtLog::setUserName("shortname");
    ExtLog::setEnvironment("ABC");
    ExtLog::setFingerprint({"ABC-123", "id-1"});
    ExtLog::setTag("version", "1.2.3");
    ExtLog::start();
    // Remembered after start, so this breadcrumb is kept and travels with the next event.
    ExtLog::remember("WebSocket", "request sent", ExternalLogLevel::info);
    ExtLog::w("second");

    auto events = sentEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["level"], "error");
    EXPECT_EQ(events[0]["fingerprint"], nlohmann::json::array({"1"}));
    EXPECT_EQ(events[0]["environment"], "");
    EXPECT_EQ(events[1]["level"], "warning");
    EXPECT_EQ(events[1]["message"], "second");
    EXPECT_EQ(events[1]["environment"], "ABC");
    EXPECT_EQ(events[1]["fingerprint"], nlohmann::json::array({"ABC-123", "id-1"}));
    EXPECT_EQ(events[1]["extra"]["version"], "1.2.3");
    EXPECT_EQ(events[1]["user"]["id"], "ABC-123");
    EXPECT_EQ(events[1]["user"]["username"], "shortname");
    ASSERT_EQ(events[1]["breadcrumbs"].size(), 1u);
    EXPECT_EQ(events[1]["breadcrumbs"][0]["category"], "WebSocket");
    EXPECT_EQ(events[1]["breadcrumbs"][0]["level"], "info");
    EXPECT_EQ(transport->sent()[0].endpoint, "https://crash.example.invalid/api/42/events");
    EXPECT_EQ(transport->sent()[0].key, "publickey");
}

TEST_F(CrashReportTest, StartBeginsAFreshTrailCappedAtAThousand) {
    auto provider = std::make_shared<CrashReportLogProvider>(dsn);
    // Remembered before start, so the fresh trail started by start drops it.
    provider->remember("old", "before start", ExternalLogLevel::error);
    provider->start();
    for (int i = 0; i < 1005; ++i) provider->remember("c", std::to_string(i), ExternalLogLevel::info);
    auto breadcrumbs = CrashReportClient::shared()->breadcrumbs().all();
    ASSERT_EQ(breadcrumbs.size(), 1000u);
    // Of 1005 breadcrumbs the oldest five, 0 to 4, are dropped to keep 1000.
    EXPECT_EQ(breadcrumbs.front().message, "5");
    EXPECT_EQ(breadcrumbs.back().message, "1004");
}

TEST_F(CrashReportTest, AFailedClientCreationNeverReportsToAnEarlierSessionsClient) {
    auto earlier = std::make_shared<CrashReportLogProvider>(dsn);
    ASSERT_NE(CrashReportClient::shared(), nullptr);
    test::LogCapture quiet;  // the failure is printed to standard output, not through AppLog
    auto broken = std::make_shared<CrashReportLogProvider>("not a dsn");
    // A failed construction sets the shared client to null instead of leaving the earlier one in
    // place.
    EXPECT_EQ(CrashReportClient::shared(), nullptr);
    ExtLog::setProvider(broken);
    ExtLog::e("must go nowhere");
    broken->remember("c", "m", ExternalLogLevel::info);
    broken->setUserId("someone");
    broken->start();
    EXPECT_TRUE(transport->sent().empty());
}

}  // namespace
}  // namespace kavri
