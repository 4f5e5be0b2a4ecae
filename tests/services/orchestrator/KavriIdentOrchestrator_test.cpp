#include "services/KavriIdentOrchestrator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "ManualClockFixture.hpp"
#include "RouterDouble.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "kavri/KavriSDK.hpp"
#include "kavri/KavriSDKConfig.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "networking/KavriWebSocketClientProtocol.hpp"
#include "platform/crash_report/CrashReportClient.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/network/HttpClient.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTrackingConfirmationService.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/ReasonItem.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// A channel whose outgoing queue the test times. What is sent waits in the queue until
/// `emptyFrom` (a write in flight ahead of it, such as a picture) and is written then, unless the
/// channel was closed first: as with the real client, nothing that still waits at a close is ever
/// written, and nothing sent on a closed channel is queued. Every connection attempt is counted
/// and, when `opens`, succeeds on a later turn of the main queue, as the real client's do.
class ScriptedChannel : public KavriWebSocketClientProtocol {
public:
    void connect(const KavriEndpoint&, std::function<void()> onSuccess, std::function<void()>) override {
        ++connects;
        if (opens && onSuccess) platform::DispatchQueue::main().async(std::move(onSuccess));
    }
    /// The background road's quiet close.
    void disconnect() override { close(); }
    void stop() override { ++stops; }
    void addListener(const std::shared_ptr<KavriWebSocketClientListener>&) override {}
    void removeListener(const std::shared_ptr<KavriWebSocketClientListener>&) override {}
    void resendLastRequest() override {}
    bool isQueueEmpty() override {
        settle();
        return waiting.empty();
    }
    void send(const std::shared_ptr<const Sendable>& request) override {
        sent.push_back(request->content());
        if (!open) return;
        waiting.push_back(request->content());
        settle();
    }
    void purgeQueue() override {
        ++purges;
        settle();
        waiting.clear();
    }
    bool isConnected() const override { return open; }

    /// The server drops the channel, or this side closes it.
    void close() {
        settle();
        open = false;
    }
    /// What reached the server, in order.
    std::vector<std::string> written() {
        settle();
        return written_;
    }

    platform::TimePoint emptyFrom;
    bool opens = false;
    bool open = true;
    /// Every request handed to send(), written or not.
    std::vector<std::string> sent;
    int connects = 0;
    int purges = 0;
    int stops = 0;

private:
    // Writes what has become due while the channel is open; called at every change and look, so
    // that what waited at a close stays unwritten.
    void settle() {
        if (!open || platform::currentClock().now() < emptyFrom) return;
        written_.insert(written_.end(), waiting.begin(), waiting.end());
        waiting.clear();
    }

    std::vector<std::string> waiting;
    std::vector<std::string> written_;
};

/// An orchestrator of its own over its own broker, configuration, texts and channel, so that
/// nothing the test does reaches the process-wide ones. Its REST calls are recorded and never
/// answered.
struct OwnOrchestrator {
    explicit OwnOrchestrator(std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>())
        : channel(channel),
          orchestrator({.broker = broker.get(),
                        .config = &config,
                        .textService = &texts,
                        .theme = nullptr,
                        .channel = channel,
                        .restTransport = [requests = restRequests](platform::HttpRequest request, auto) {
                            requests->push_back(std::move(request));
                        }}) {}

    /// The REST cancel calls made so far.
    size_t cancelCalls() const {
        return std::count_if(restRequests->begin(), restRequests->end(), [](const platform::HttpRequest& request) {
            return request.method == "POST" && request.url.ends_with("/canceled");
        });
    }

    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    KavriSDKConfig config;
    KavriTextService texts;
    std::shared_ptr<ScriptedChannel> channel;
    std::shared_ptr<std::vector<platform::HttpRequest>> restRequests =
        std::make_shared<std::vector<platform::HttpRequest>>();
    KavriIdentOrchestrator orchestrator;
};

class OrchestratorTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        router = RouterDouble::install();
    }
    void TearDown() override {
        RouterDouble::uninstall();
        ManualClockTest::TearDown();
    }

    OwnOrchestrator own;
    KavriIdentOrchestrator& orchestrator = own.orchestrator;
    KavriServiceBroker& broker = *own.broker;
    std::shared_ptr<RouterDouble> router;
};

TEST_F(OrchestratorTest, EveryStateAndCommandFindsItsServiceInRegistrationOrder) {
    const std::vector<std::pair<SessionState, std::string>> launches{
        {SessionState::START, "SessionStart"},
        {SessionState::BACK_SEGMENTATION, "SegmentationService"},
        {SessionState::FRONT_CLASSIFICATION, "ClassificationService"},
        {SessionState::FRONT_SUB_CLASSIFICATION, "ManualClassificationService"},
        {SessionState::BACK_DOCUMENT_IMAGE_CAPTURE, "DocumentImageCaptureService"},
        {SessionState::FRONT_TRACKING_CONFIRMATION, "TrackingConfirmationService"},
        {SessionState::BACK_OCR, "OCRService"},
        {SessionState::FACE_FRONTAL_IMAGE_VERIFICATION, "FaceComparisonService"},
        {SessionState::FACETEC_LIVENESS, "FacetecLiveness"},
        {SessionState::FACE_LIVENESS, "LivenessDetectionService"},
        {SessionState::BACK_SECURITY_FEATURE, "SecurityService"},
        {SessionState::PROCESSING_DATA, "ProcessingDataService"},
        {SessionState::FINISHED, "FinishService"},
        {SessionState::SHOW_FACETEC_INSTRUCTION, "InstructionsService"},
        {SessionState::OCR_CONFIRMATION, "OCRConfirmationService"},
        {SessionState::START_DOCUMENT_COMPONENT, "StartDocumentComponentService"},
        {SessionState::SHOW_DOCUMENT_INSTRUCTION, "DocumentInstructionsService"},
        {SessionState::SUBMIT_DOCUMENT_DATA_INPUT, "DocumentDataInputService"},
        {SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, "AdditionalDocumentImageCaptureService"},
        {SessionState::DOCUMENT_IMAGE_CONFIRMATION, "DocumentImageConfirmationService"},
        {SessionState::FINISH_DOCUMENT_COMPONENT, "FinishDocumentComponentService"},
        {SessionState::PROCESS_FAILED, "ProcessFailedService"},
    };
    for (const auto& [state, name] : launches) {
        auto service = broker.serviceForState(state);
        ASSERT_TRUE(service) << rawValue(state);
        EXPECT_EQ(service->name(), name);
    }
    EXPECT_EQ(broker.serviceForState(SessionState::NONE), nullptr);
    EXPECT_EQ(orchestrator.documentImageConfirmationService()->documentImageCaptureService,
              orchestrator.documentImageCaptureService());
    EXPECT_EQ(broker.serviceForState(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE),
              orchestrator.documentImageCaptureService());

    // One tracking service for every step that tracks.
    ASSERT_TRUE(orchestrator.trackingService());
    auto confirmation = std::dynamic_pointer_cast<KavriTrackingConfirmationService>(
        broker.serviceForState(SessionState::FRONT_TRACKING_CONFIRMATION));
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->trackingService, orchestrator.trackingService());
    EXPECT_EQ(orchestrator.ocrService()->trackingService, orchestrator.trackingService());
    EXPECT_EQ(orchestrator.securityService()->trackingService, orchestrator.trackingService());
}

TEST_F(OrchestratorTest, TwentyTwoServicesRegisteredInOrderEachSendingThroughTheWebSocketClient) {
    const std::vector<std::string> names{
        "SessionStart",
        "SegmentationService",
        "ClassificationService",
        "ManualClassificationService",
        "DocumentImageCaptureService",
        "TrackingConfirmationService",
        "OCRService",
        "FaceComparisonService",
        "FacetecLiveness",
        "LivenessDetectionService",
        "SecurityService",
        "ProcessingDataService",
        "FinishService",
        "InstructionsService",
        "OCRConfirmationService",
        "StartDocumentComponentService",
        "DocumentInstructionsService",
        "DocumentDataInputService",
        "AdditionalDocumentImageCaptureService",
        "DocumentImageConfirmationService",
        "FinishDocumentComponentService",
        "ProcessFailedService",
    };
    const auto services = broker.registeredServices();
    std::vector<std::string> registered;
    for (const auto& service : services) registered.push_back(service->name());
    EXPECT_EQ(registered, names);

    ASSERT_EQ(orchestrator.WSClient(), own.channel);
    for (const auto& service : services) {
        EXPECT_EQ(service->requestSender().get(), own.channel.get()) << service->name();
    }
    // The services the orchestrator keeps in fields are the very objects registered.
    const std::vector<std::pair<size_t, std::shared_ptr<KavriServiceBase>>> fields{
        {1, orchestrator.segmentationService()},
        {2, orchestrator.classificationService()},
        {3, orchestrator.manualClassificationService()},
        {6, orchestrator.ocrService()},
        {7, orchestrator.faceComparisonService()},
        {8, orchestrator.facetecLivenessService()},
        {9, orchestrator.livenessDetectionService()},
        {10, orchestrator.securityService()},
        {14, orchestrator.ocrConfirmationService()},
        {15, orchestrator.startDocumentComponentService()},
        {17, orchestrator.documentDataInputService()},
        {18, orchestrator.documentImageCaptureService()},
        {19, orchestrator.documentImageConfirmationService()},
        {20, orchestrator.finishDocumentComponentService()},
    };
    ASSERT_EQ(services.size(), names.size());
    for (const auto& [index, service] : fields) EXPECT_EQ(services[index], service) << names[index];
}

TEST_F(OrchestratorTest, AbortReportsTheReasonTextToTheCrashReports) {
    auto transport = std::make_shared<platform::MemoryCrashReportTransport>();
    platform::CrashReportClient::setDefaultTransport(transport);
    platform::CrashReportClient::setShared(nullptr);
    ExtLog::setProvider(std::make_shared<CrashReportLogProvider>("https://publickey@crash.example.invalid/42"));
    struct Case {
        std::optional<ReasonItem> reason;
        std::string message;
    };
    const Case cases[] = {
        {ReasonItem{{}, "Other", true, "my own words"}, "Ident canceled | reason: my own words"},
        {ReasonItem{{}, "Other", false, "my own words"}, "Ident canceled | reason: Other"},
        {ReasonItem{{}, "Other", true, std::nullopt}, "Ident canceled | reason: Other"},
        {std::nullopt, "Ident canceled"},
    };
    for (const auto& c : cases) {
        OwnOrchestrator session;
        router = RouterDouble::install();
        const size_t before = transport->sent().size();
        session.orchestrator.abortProcess(c.reason, false);
        runUntilIdle();
        std::vector<std::string> messages;
        for (size_t i = before; i < transport->sent().size(); ++i) {
            messages.push_back(json::parse(transport->sent()[i].body).value("message", ""));
        }
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.message;
        ASSERT_EQ(router->finished.size(), 1u);
        EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
    }
    ExtLog::setProvider(nullptr);
    platform::CrashReportClient::setShared(nullptr);
}

TEST_F(OrchestratorTest, FailedSessionEndsWithTheErrorCodeAndTheBundleText) {
    const char* sourceDir = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr);
    std::ifstream table(std::string(sourceDir) + "/resources/Localizable.json");
    const std::string bundleText = json::parse(table).at("kavri.platform.start.wrongFormat").get<std::string>();
    // A server text under the same key changes nothing: the failed end speaks with the bundle.
    own.texts.importTexts({{"kavri.platform.start.wrongFormat", "from the server"}});

    orchestrator.finalizeFinish(false);
    runUntilIdle();
    ASSERT_EQ(router->finished.size(), 1u);
    EXPECT_EQ(static_cast<int>(router->finished[0].first), 2);
    EXPECT_EQ(router->finished[0].second, bundleText);
}

TEST_F(OrchestratorTest, ShutDownClosesTheChannelAndSwitchesKeyboardAvoidanceOff) {
    platform::KeyboardManager::shared().setEnabled(true);
    orchestrator.shutDown();
    EXPECT_FALSE(platform::KeyboardManager::shared().isEnabled());
    EXPECT_EQ(own.channel->stops, 1);
}

TEST_F(OrchestratorTest, AbortFinalisesOnceTheAbortMessageHasLeftAtMostOneSecondLater) {
    struct Case {
        double queueEmptyAfter;
        double finalisedAfter;
    };
    for (const Case& c : {Case{0, 0}, Case{0.3, 0.5}, Case{0.7, 1.0}, Case{30, 1.0}}) {
        auto channel = std::make_shared<ScriptedChannel>();
        channel->emptyFrom = platform::currentClock().now() + platform::seconds(c.queueEmptyAfter);
        OwnOrchestrator session(channel);
        router = RouterDouble::install();

        const auto start = platform::currentClock().now();
        std::optional<platform::Duration> finalisedAt;
        session.orchestrator.abortProcess(std::nullopt, false);
        EXPECT_EQ(channel->purges, 1);
        EXPECT_EQ(channel->sent, std::vector<std::string>{"ABORT"});
        // Time moves in steps of 0.1 s; the step at which the flow ends is its finalisation time.
        for (int step = 0; step <= 12 && !finalisedAt; ++step) {
            if (step > 0) advanceSeconds(0.1);
            if (!router->finished.empty()) finalisedAt = platform::currentClock().now() - start;
        }
        ASSERT_TRUE(finalisedAt) << c.queueEmptyAfter;
        EXPECT_NEAR(std::chrono::duration<double>(*finalisedAt).count(), c.finalisedAfter, 1e-6) << c.queueEmptyAfter;
        advanceSeconds(2);
        ASSERT_EQ(router->finished.size(), 1u);
        EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
        EXPECT_EQ(router->finished[0].second,
                  session.texts.text(KavriTextService::Keys::kavri_platform_ident_result_ident_cancelled));
    }
}

// The server hears of every cancel, by the ABORT where it leaves on an open channel and otherwise
// by one REST cancel call in its place, made at once and not waited for; the abort itself keeps
// its timing and its one result.
TEST_F(OrchestratorTest, ACancelReachesTheServerByTheAbortOrElseByOneRESTCancel) {
    struct Case {
        const char* name;
        bool openAtCancel;
        double queueEmptyAfter;  // when what waits behind the write in flight is written
        int closeAtStep;         // the channel closes after this many tenths of a second; -1: never
        bool callerAsks;         // the caller's own REST cancel (the consent screen's)
        bool abortWritten;
        size_t cancelCalls;
        double finalisedAfter;
    };
    const Case cases[] = {
        {"channel down at the cancel", false, 0, -1, false, false, 1, 0},
        {"channel open", true, 0, -1, false, true, 0, 0},
        {"channel down, the caller asked for the REST cancel", false, 0, -1, true, false, 1, 0},
        {"channel open, the caller asked for the REST cancel", true, 0, -1, true, true, 1, 0},
        {"closed within the second with the ABORT still waiting", true, 30, 2, false, false, 1, 1.0},
        {"closed after the ABORT left", true, 0.3, 4, false, true, 0, 0.5},
        {"still waiting at the end of its second", true, 30, -1, false, false, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto channel = std::make_shared<ScriptedChannel>();
        channel->open = c.openAtCancel;
        channel->emptyFrom = platform::currentClock().now() + platform::seconds(c.queueEmptyAfter);
        OwnOrchestrator session(channel);
        router = RouterDouble::install();

        const auto start = platform::currentClock().now();
        std::optional<platform::Duration> finalisedAt;
        session.orchestrator.abortProcess(std::nullopt, c.callerAsks);
        if (!c.openAtCancel) {
            EXPECT_EQ(session.cancelCalls(), 1u) << "at once";
        }
        for (int step = 0; step <= 12 && !finalisedAt; ++step) {
            if (step > 0) advanceSeconds(0.1);
            if (step == c.closeAtStep) channel->close();
            if (!router->finished.empty()) finalisedAt = platform::currentClock().now() - start;
        }
        advanceSeconds(2);

        const auto written = channel->written();
        EXPECT_EQ(std::count(written.begin(), written.end(), "ABORT"), c.abortWritten ? 1 : 0);
        EXPECT_EQ(session.cancelCalls(), c.cancelCalls);
        ASSERT_TRUE(finalisedAt);
        EXPECT_NEAR(std::chrono::duration<double>(*finalisedAt).count(), c.finalisedAfter, 1e-6);
        ASSERT_EQ(router->finished.size(), 1u);
        EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
    }
}

/// The session flow's hooks lead to the test's own orchestrator, as the shared one's lead to it.
class OrchestratorSessionTest : public OrchestratorTest {
protected:
    void SetUp() override {
        OrchestratorTest::SetUp();
        installHooks();
        own.channel->opens = true;
    }
    void TearDown() override {
        KavriSessionFlowHooks::install({});
        OrchestratorTest::TearDown();
    }
    /// Again after every reported end: the entry object's finish makes the shared orchestrator,
    /// which puts its own hooks in place.
    void installHooks() {
        KavriSessionFlowHooks::Slots hooks;
        hooks.finishProcess = [this] { orchestrator.finishProcess(); };
        hooks.finalizeFinish = [this](bool result) { orchestrator.finalizeFinish(result); };
        hooks.showFinishScreen = [] { return true; };
        hooks.sessionTimeout = [] { return int64_t{30}; };
        KavriSessionFlowHooks::install(std::move(hooks));
    }
    void post(const platform::NotificationName& name) {
        platform::NotificationCenter::defaultCenter().post(name);
        runUntilIdle();
    }
};

// A cancel popup left up while the server names the end: its "Yes, cancel" answers a question
// the session no longer asks. Nothing reaches the server and the host hears nothing of it; the
// finish or failure screen's button then gives the session's one result. Once the host has it,
// the next session can be cancelled again.
TEST_F(OrchestratorSessionTest, ACancelAfterTheServersEndSendsAndReportsNothing) {
    struct Case {
        SessionState end;
        bool finished;
        KavriSDK::IdentResult result;
    };
    for (const Case& c : {Case{SessionState::FINISHED, true, KavriSDK::IdentResult::FINISHED},
                          Case{SessionState::PROCESS_FAILED, false, KavriSDK::IdentResult::ERROR}}) {
        SCOPED_TRACE(std::string(rawValue(c.end)));
        installHooks();
        router = RouterDouble::install();
        orchestrator.startProcess();
        runUntilIdle();
        broker.serviceForState(c.end)->start(c.end);
        own.channel->sent.clear();
        own.channel->purges = 0;

        LogCapture log;
        orchestrator.abortProcess(std::nullopt, false);
        advanceSeconds(2);
        EXPECT_TRUE(own.channel->sent.empty());
        EXPECT_EQ(own.channel->purges, 0);
        EXPECT_TRUE(router->finished.empty());
        EXPECT_FALSE(log.contains("Aborting"));

        orchestrator.finalizeFinish(c.finished);  // the screen's button
        runUntilIdle();
        ASSERT_EQ(router->finished.size(), 1u);
        EXPECT_EQ(router->finished[0].first, c.result);
        orchestrator.shutDown();  // as the entry object does when it tells the host

        // The next session's consent screen declines before any step loop starts.
        router = RouterDouble::install();
        own.channel->sent.clear();
        orchestrator.abortProcess(std::nullopt, false);
        runUntilIdle();
        EXPECT_EQ(own.channel->sent, std::vector<std::string>{"ABORT"}) << "the next session";
        ASSERT_EQ(router->finished.size(), 1u);
        EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
    }
}

// Away and back within moments of an abort, while the ABORT still waits to leave: the ended
// session's channel is not opened again and its key is not sent with RECONNECT.
TEST_F(OrchestratorSessionTest, AReturnFromTheBackgroundAfterAnAbortDoesNotReconnect) {
    orchestrator.startProcess();
    runUntilIdle();
    ASSERT_EQ(own.channel->connects, 1);
    own.channel->emptyFrom = platform::currentClock().now() + platform::seconds(30);

    orchestrator.abortProcess(std::nullopt, false);
    post(platform::Application::didEnterBackgroundNotification);
    advanceSeconds(0.3);
    post(platform::Application::didBecomeActiveNotification);
    ASSERT_TRUE(router->finished.empty()) << "still before the finalisation";
    advanceSeconds(5);

    EXPECT_EQ(own.channel->connects, 1) << "only the session's own opening";
    EXPECT_EQ(std::count(own.channel->sent.begin(), own.channel->sent.end(), "RECONNECT"), 0);
    ASSERT_EQ(router->finished.size(), 1u);
    EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
}

// A minimise within moments of a cancel, while the ABORT waits behind a picture still being
// written: the background road leaves the channel alone, so the ABORT leaves once the picture has.
TEST_F(OrchestratorSessionTest, AMinimiseRightAfterACancelLeavesTheChannelToTheAbort) {
    orchestrator.startProcess();
    runUntilIdle();
    own.channel->emptyFrom = platform::currentClock().now() + platform::seconds(0.4);

    orchestrator.abortProcess(std::nullopt, false);
    post(platform::Application::didEnterBackgroundNotification);
    advanceSeconds(0.3);
    post(platform::Application::didBecomeActiveNotification);
    advanceSeconds(2);

    const auto written = own.channel->written();
    const auto aborts = std::count(written.begin(), written.end(), "ABORT");
    EXPECT_TRUE(aborts == 1 || own.cancelCalls() == 1) << "the server hears of the cancel";
    EXPECT_EQ(aborts, 1) << "the channel stayed open for the ABORT";
    EXPECT_EQ(own.cancelCalls(), 0u);
    ASSERT_EQ(router->finished.size(), 1u);
    EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
}

// A session the server ended whose shut-down never came (its end claimed already, no router, the
// entry object gone): the next session's cancel, even while its preparation still waits for
// its first answer, reaches the server and reports the cancel.
TEST_F(OrchestratorSessionTest, TheNextSessionCanCancelAfterAnEndWithoutShutDown) {
    orchestrator.startProcess();
    runUntilIdle();
    broker.serviceForState(SessionState::FINISHED)->start(SessionState::FINISHED);
    runUntilIdle();
    ASSERT_TRUE(router->finished.empty());

    bool prepared = false;
    orchestrator.prepare("DEV-ABCDE", "en", [&](bool, const std::string&) { prepared = true; });
    runUntilIdle();
    ASSERT_FALSE(prepared) << "no REST answer yet";
    ASSERT_EQ(own.restRequests->size(), 1u);

    orchestrator.abortProcess(std::nullopt, false);
    advanceSeconds(2);

    const auto written = own.channel->written();
    const auto aborts = std::count(written.begin(), written.end(), "ABORT");
    EXPECT_TRUE(aborts == 1 || own.cancelCalls() == 1) << "the server hears of the cancel";
    ASSERT_EQ(router->finished.size(), 1u);
    EXPECT_EQ(router->finished[0].first, KavriSDK::IdentResult::CANCELLED);
}

TEST_F(OrchestratorTest, IdentDurationShowsMinutesAndSecondsAndNeverWrapsAround) {
    // The orchestrator's start time is 0 until a preparation: the wall clock is the duration.
    LogCapture log;
    clock->setWallMillis((61 * 60 + 5) * 1000);
    orchestrator.logIdentDuration();
    auto lines = log.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IdentOrchestrator | Ident duration: 01:05"), lines.end());

    struct Case {
        uint64_t from, to;
        std::string text;
    };
    for (const auto& c : {Case{0, 61 * 60 + 5, "01:05"}, Case{1000, 1059, "00:59"},
                          Case{100, 0, "00:00"}}) {  // a wall clock set back before the start
        EXPECT_EQ(KavriIdentOrchestrator::identDuration(c.from, c.to), c.text) << c.from << " " << c.to;
    }
}

}  // namespace
}  // namespace kavri::test
