#include <cstdlib>

#include "IntegrationFixture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "services/KavriIdentSessionStartService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/ServiceStateActivationHandler.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// The step loop over the real WebSocket client against the reference server.
class SessionFlowTest : public IntegrationTest {
protected:
    void SetUp() override {
        // The broker finds the endpoint through the process-wide table.
        ::setenv("KAVRI_MAIN_DOMAIN", mainDomain, 1);
        ::setenv("KAVRI_SECOND_DOMAIN", secondDomain, 1);
        IntegrationTest::SetUp();
        ASSERT_EQ(KavriNetworkConfiguration::shared().endpointForToken(token)->ws, devEndpoint()->ws);
        broker->setWebSocketClient(client);
        broker->registerService(startService);
        startService->addObserver(std::make_shared<ServiceStateActivationHandler>(
            ServiceState::FAILURE, [this] { ++upgradeEnds; }, &platform::DispatchQueue::main()));
        KavriSessionFlowHooks::Slots hooks;
        hooks.showNoConnectionPopup = [this] { ++noConnectionPopups; };
        KavriSessionFlowHooks::install(std::move(hooks));
    }
    void TearDown() override {
        broker->shutdown();
        client->stop();
        runUntilIdle();
        KavriSessionFlowHooks::install({});
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        IntegrationTest::TearDown();
    }

    /// After a loss: the plan's first attempt, 1 s later, reconnects, sends RECONNECT in state
    /// NONE as the first request, and the server's reply brings the session back to its step.
    void expectResumedAtTheFirstAttempt() {
        server->clearTranscript();
        advanceSeconds(1);
        ASSERT_TRUE(pumpUntil([&] { return resumed == 1; }));
        const auto sent = requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0]["command"], "RECONNECT");
        EXPECT_EQ(sent[0]["state"], "NONE");
        EXPECT_EQ(broker->lastState(), SessionState::FRONT_SEGMENTATION);
    }

    /// Counts the replies that follow a successful reconnect (at most one per reconnect).
    void countResumedSessions() {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, [this](const platform::Notification&) { ++resumed; }, Notifications::sendingReconnect);
    }

    std::vector<json> requests() {
        std::vector<json> found;
        for (const auto& entry : entries("ws")) found.push_back(entry["request"]);
        return found;
    }

    static constexpr const char* token = "DEV-ABCDE";
    std::shared_ptr<KavriWebSocketClient> client = std::make_shared<KavriWebSocketClient>();
    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    std::shared_ptr<KavriIdentSessionStartService> startService =
        std::make_shared<KavriIdentSessionStartService>(client);
    int upgradeEnds = 0;
    int noConnectionPopups = 0;
    int resumed = 0;
};

TEST_F(SessionFlowTest, StartStepChecksTheServerProtocolVersion) {
    struct Case {
        std::string version;
        ServiceState result;
        int ends;
    };
    for (const Case& c : {Case{"2.10.0", ServiceState::SUCCESS, 0}, Case{"3.0.0", ServiceState::FAILURE, 1}}) {
        server->setScenario({{"replies", {{"START", {{"next_state", "FRONT_SEGMENTATION"}, {"version", c.version}}}}}});
        server->clearTranscript();
        upgradeEnds = 0;
        broker->resetAllServices();
        broker->start(SessionState::START, token, "session-key");
        ASSERT_TRUE(pumpUntil([&] { return startService->getOwnState() == c.result; })) << c.version;
        runUntilIdle();
        EXPECT_EQ(upgradeEnds, c.ends) << c.version;
        const auto sent = requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0]["command"], "START");
        EXPECT_EQ(sent[0]["state"], "START");
        EXPECT_EQ(sent[0]["token"], "session-key");
        EXPECT_EQ(broker->lastState(), SessionState::FRONT_SEGMENTATION);
        broker->shutdown();
        client->stop();
        runUntilIdle();
    }
}

TEST_F(SessionFlowTest, LostChannelIsResumedWithReconnectInStateNone) {
    // START moves on, so that no second START (the default echo's state) can still be on its way
    // to the server when the connection is dropped.
    server->setScenario(
        {{"replies",
          {{"START", {{"next_state", "FRONT_SEGMENTATION"}}}, {"RECONNECT", {{"next_state", "FRONT_SEGMENTATION"}}}}}});
    countResumedSessions();
    broker->start(SessionState::START, token, "session-key");
    ASSERT_TRUE(pumpUntil([&] { return startService->getOwnState() == ServiceState::SUCCESS; }));

    server->dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return broker->pendingRetryCount() == 5; }));
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    expectResumedAtTheFirstAttempt();
    EXPECT_EQ(broker->pendingRetryCount(), 0);
}

TEST_F(SessionFlowTest, ANormalCloseInTheMiddleOfAStepIsResumedWithReconnect) {
    // The server answers START and then closes the channel with status 1000, mid-session.
    server->setScenario(json::parse(R"({"replies": {
        "START": {"frames": [{"next_state": "FRONT_SEGMENTATION"}, {"close": 1000}]},
        "RECONNECT": {"next_state": "FRONT_SEGMENTATION"}}})"));
    countResumedSessions();
    broker->start(SessionState::START, token, "session-key");
    ASSERT_TRUE(pumpUntil([&] { return broker->pendingRetryCount() == 5; })) << "the close is a loss";
    EXPECT_EQ(noConnectionPopups, 1);
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    expectResumedAtTheFirstAttempt();
}

TEST_F(SessionFlowTest, ANormalCloseAfterTheFinishedReplyShowsNoPopupAndSendsNothing) {
    // The server names the end of the session and closes the channel with status 1000, while the
    // finish screen would wait for the user.
    server->setScenario(
        json::parse(R"({"replies": {"START": {"frames": [{"next_state": "FINISHED"}, {"close": 1000}]}}})"));
    LogCapture log;
    broker->start(SessionState::START, token, "session-key");
    ASSERT_TRUE(pumpUntil([&] { return log.contains("WebSocket | Disconnected"); }));
    runUntilIdle();
    EXPECT_EQ(broker->lastState(), SessionState::FINISHED);
    advanceSeconds(31);  // past every attempt a retry plan would make
    runUntilIdle();
    EXPECT_EQ(noConnectionPopups, 0);
    EXPECT_EQ(broker->pendingRetryCount(), 0);
    EXPECT_EQ(entries("ws_open").size(), 1u) << "no reconnect";
    EXPECT_EQ(requests().size(), 1u) << "only START";
    EXPECT_EQ(broker->lastState(), SessionState::FINISHED);
}

}  // namespace
}  // namespace kavri::test
