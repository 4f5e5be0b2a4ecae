#include "services/KavriIdentOrchestrator.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "ManualClockFixture.hpp"
#include "RouterDouble.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "networking/KavriWebSocketClientProtocol.hpp"
#include "platform/crash_report/CrashReportClient.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/ReasonItem.hpp"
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
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTrackingConfirmationService.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// A channel whose outgoing queue empties when the test says so.
class ScriptedChannel : public KavriWebSocketClientProtocol {
public:
    void connect(const KavriEndpoint&, std::function<void()>, std::function<void()>) override {}
    void disconnect() override {}
    void stop() override { ++stops; }
    void addListener(const std::shared_ptr<KavriWebSocketClientListener>&) override {}
    void removeListener(const std::shared_ptr<KavriWebSocketClientListener>&) override {}
    void resendLastRequest() override {}
    bool isQueueEmpty() override { return platform::currentClock().now() >= emptyFrom; }
    void send(const std::shared_ptr<const Sendable>& request) override { sent.push_back(request->content()); }
    void purgeQueue() override { ++purges; }
    bool isConnected() const override { return true; }

    platform::TimePoint emptyFrom;
    std::vector<std::string> sent;
    int purges = 0;
    int stops = 0;
};

class OrchestratorTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        router = RouterDouble::install();
        saved = orchestrator.WSClient;
    }
    void TearDown() override {
        orchestrator.WSClient = saved;
        KavriServiceBroker::shared().setWebSocketClient(saved);
        RouterDouble::uninstall();
        KavriSDK::shared().resetConfig();
        ManualClockTest::TearDown();
    }

    KavriIdentOrchestrator& orchestrator = KavriIdentOrchestrator::shared();
    std::shared_ptr<RouterDouble> router;
    std::shared_ptr<KavriWebSocketClientProtocol> saved;
};

TEST_F(OrchestratorTest, EveryStateAndCommandFindsItsServiceInRegistrationOrder) {
    auto& broker = KavriServiceBroker::shared();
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
    EXPECT_EQ(orchestrator.documentImageConfirmationService->documentImageCaptureService,
              orchestrator.documentImageCaptureService);
    EXPECT_EQ(broker.serviceForState(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE),
              orchestrator.documentImageCaptureService);

    // One tracking service for every step that tracks.
    ASSERT_TRUE(orchestrator.trackingService);
    auto confirmation = std::dynamic_pointer_cast<KavriTrackingConfirmationService>(
        broker.serviceForState(SessionState::FRONT_TRACKING_CONFIRMATION));
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->trackingService, orchestrator.trackingService);
    EXPECT_EQ(orchestrator.ocrService->trackingService, orchestrator.trackingService);
    EXPECT_EQ(orchestrator.securityService->trackingService, orchestrator.trackingService);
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
    const auto services = KavriServiceBroker::shared().registeredServices();
    std::vector<std::string> registered;
    for (const auto& service : services) registered.push_back(service->name());
    EXPECT_EQ(registered, names);

    auto* channel = dynamic_cast<KavriWebSocketClient*>(orchestrator.WSClient.get());
    ASSERT_NE(channel, nullptr);
    for (const auto& service : services) {
        EXPECT_EQ(dynamic_cast<KavriWebSocketClient*>(service->requestSender().get()), channel) << service->name();
    }
    // The services the orchestrator keeps in fields are the very objects registered.
    const std::vector<std::pair<size_t, std::shared_ptr<KavriServiceBase>>> fields{
        {1, orchestrator.segmentationService},
        {2, orchestrator.classificationService},
        {3, orchestrator.manualClassificationService},
        {6, orchestrator.ocrService},
        {7, orchestrator.faceComparisonService},
        {8, orchestrator.facetecLivenessService},
        {9, orchestrator.livenessDetectionService},
        {10, orchestrator.securityService},
        {14, orchestrator.ocrConfirmationService},
        {15, orchestrator.startDocumentComponentService},
        {17, orchestrator.documentDataInputService},
        {18, orchestrator.documentImageCaptureService},
        {19, orchestrator.documentImageConfirmationService},
        {20, orchestrator.finishDocumentComponentService},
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
        auto channel = std::make_shared<ScriptedChannel>();
        orchestrator.WSClient = channel;
        KavriServiceBroker::shared().setWebSocketClient(channel);
        router = RouterDouble::install();
        const size_t before = transport->sent().size();
        orchestrator.abortProcess(c.reason, false);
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
    KavriTextService::shared().importTexts({{"kavri.platform.start.wrongFormat", "from the server"}});

    auto channel = std::make_shared<ScriptedChannel>();
    orchestrator.WSClient = channel;
    KavriServiceBroker::shared().setWebSocketClient(channel);
    orchestrator.finalizeFinish(false);
    runUntilIdle();
    KavriTextService::shared().reset();
    ASSERT_EQ(router->finished.size(), 1u);
    EXPECT_EQ(static_cast<int>(router->finished[0].first), 2);
    EXPECT_EQ(router->finished[0].second, bundleText);
}

TEST_F(OrchestratorTest, ShutDownClosesTheChannelAndSwitchesKeyboardAvoidanceOff) {
    auto channel = std::make_shared<ScriptedChannel>();
    orchestrator.WSClient = channel;
    platform::KeyboardManager::shared().setEnabled(true);
    orchestrator.shutDown();
    EXPECT_FALSE(platform::KeyboardManager::shared().isEnabled());
    EXPECT_EQ(channel->stops, 1);
}

TEST_F(OrchestratorTest, AbortFinalisesOnceTheAbortMessageHasLeftAtMostOneSecondLater) {
    struct Case {
        double queueEmptyAfter;
        double finalisedAfter;
    };
    for (const Case& c : {Case{0, 0}, Case{0.3, 0.5}, Case{0.7, 1.0}, Case{30, 1.0}}) {
        auto channel = std::make_shared<ScriptedChannel>();
        channel->emptyFrom = platform::currentClock().now() + platform::seconds(c.queueEmptyAfter);
        orchestrator.WSClient = channel;
        KavriServiceBroker::shared().setWebSocketClient(channel);
        router = RouterDouble::install();

        const auto start = platform::currentClock().now();
        std::optional<platform::Duration> finalisedAt;
        orchestrator.abortProcess(std::nullopt, false);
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
                  KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_ident_result_ident_cancelled));
    }
}

TEST_F(OrchestratorTest, IdentDurationShowsMinutesAndSecondsAndNeverWrapsAround) {
    LogCapture log;
    orchestrator.startIdentTime = platform::wallClockMillis() / 1000;
    clock->setWallMillis(platform::wallClockMillis() + (61 * 60 + 5) * 1000);
    orchestrator.logIdentDuration();
    // A wall clock set back before the start.
    orchestrator.startIdentTime = platform::wallClockMillis() / 1000 + 100;
    orchestrator.logIdentDuration();
    auto lines = log.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IdentOrchestrator | Ident duration: 01:05"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IdentOrchestrator | Ident duration: 00:00"), lines.end());
}

class CustomizationTest : public ::testing::Test {
protected:
    void apply(const json& resources) {
        orchestrator.resetResources();
        if (resources.contains("customizations")) orchestrator.processCustomization(resources["customizations"]);
        if (resources.contains("intro_screen")) orchestrator.processIntroData(resources["intro_screen"]);
    }
    void TearDown() override { orchestrator.resetResources(); }

    KavriIdentOrchestrator& orchestrator = KavriIdentOrchestrator::shared();
    KavriSDKConfig& config = KavriSDK::shared().config();
};

TEST_F(CustomizationTest, ScalarsAndFeaturesOnlyWithTheirType) {
    apply({{"customizations",
            {{"public.kavri.platform.consentScreen", false},
             {"public.kavri.platform.enableIntroScreen", true},
             {"public.kavri.platform.ratingAfterSuccess", "yes"},
             {"public.kavri.platform.redirectLink", "https://example.org/done"},
             {"public.kavri.platform.rating.waitingtime", 250},
             {"public.kavri.platform.session.timeout", "60"},
             {"public.kavri.platform.showFinishScreen", false},
             {"public.kavri.platform.liveness.turningface.waitingtime", 1500},
             {"public.kavri.platform.isFullFrameForSecurityFeature", false},
             {"public.kavri.platform.shouldSelfieSelectByUser", true},
             {"public.kavri.platform.abort.ident.choose.reason", "true"}}}});
    EXPECT_EQ(config.getFeatures(), (std::vector{KavriSDKFeature::INTRO_SCREEN, KavriSDKFeature::REDIRECT_LINK}));
    EXPECT_EQ(config.getRedirectLink(), "https://example.org/done");
    EXPECT_EQ(config.getRatingWaitingTime(), 250);
    EXPECT_EQ(config.getSessionTimeout(), 30);
    EXPECT_FALSE(config.getShowFinishScreen());
    EXPECT_EQ(config.getLivenessTurningFaceWaitingTime(), 1500);
    EXPECT_FALSE(config.isFullFrameForSecurityFeature);
    EXPECT_TRUE(config.shouldSelfieSelectByUser);
    EXPECT_FALSE(config.shouldChooseAbortReasonByUser);
    // Absent from the customisations: user-selected reading capture is switched off.
    EXPECT_FALSE(config.shouldOCRSelectByUser);
}

TEST_F(CustomizationTest, WithoutCustomizationsTheDefaultsStay) {
    apply(json::object());
    EXPECT_TRUE(config.shouldOCRSelectByUser);
    EXPECT_EQ(KavriStyle::colors(), KavriStyle::defaultColors());
    EXPECT_EQ(KavriStyle::cornerRadiusOfButton(), KavriStyle::KAVRI_BUTTON_ROUNDED_RADIUS);
}

TEST_F(CustomizationTest, RatingListFromTextOrArray) {
    apply({{"customizations", {{"public.kavri.platform.ios.enabledRatingApp", " org.a ;  ;org.b\n;;"}}}});
    EXPECT_EQ(config.getRatingEnabledAppList(), (std::vector<std::string>{"org.a", "", "org.b"}));
    apply({{"customizations", {{"public.kavri.platform.ios.enabledRatingApp", {"org.c", "org.d"}}}}});
    EXPECT_EQ(config.getRatingEnabledAppList(), (std::vector<std::string>{"org.c", "org.d"}));
}

TEST_F(CustomizationTest, ColoursFollowThePrimaryColour) {
    apply({{"customizations", {{"public.kavri.platform.customColors.primaryColor", "#123456"}}}});
    EXPECT_EQ(KavriStyle::colors().at(KavriStyle::Color::Primary), 0x123456u);
    EXPECT_EQ(KavriStyle::colors().at(KavriStyle::Color::Primary_Dark), 0x123456u);
    EXPECT_EQ(KavriStyle::colors().at(KavriStyle::Color::Outline_Frames), 0x123456u);
}

TEST_F(CustomizationTest, IntroItemsFromObjectsOfTexts) {
    apply(
        {{"intro_screen",
          {{{"title", "One"}, {"image", "a.png"}}, {{"title", "Two"}, {"count", 2}}, "three", {{"image", "b.png"}}}}});
    const auto& items = config.getIntroData();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "One");
    EXPECT_EQ(items[0].imageUrl, "a.png");
    EXPECT_EQ(items[1].title, std::nullopt);
    EXPECT_EQ(items[1].imageUrl, "b.png");
}

}  // namespace
}  // namespace kavri::test
