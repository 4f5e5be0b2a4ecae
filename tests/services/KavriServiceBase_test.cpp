/*
 * Tests the base service and the analytics glue. On the service side they cover: parsing
 * ServiceState names; change notifications that skip repeated states and duplicate observers;
 * started and finished analytics events per session state, tracked through tempServices; which
 * states count as not started; activation handlers, run directly or queued; and starts and stops
 * from two threads. On the glue side they cover: step and cancel event names, the running count of
 * back segmentations, the payload of message events, and what setConfig configures and sends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "SessionFlowFakes.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriTelvane.hpp"
#include "services/ServiceStateActivationHandler.hpp"

namespace kavri {
namespace {

using namespace test;

class ServiceBaseTest : public ManualClockTest {
protected:
    // Named "SegmentationService", so its log lines carry that prefix; it has no commands and no
    // session states.
    std::shared_ptr<RecordingService> service =
        std::make_shared<RecordingService>("SegmentationService", std::vector<Command>{}, std::vector<SessionState>{});
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
};

TEST(ServiceStateTest, ReadsExactlyTheNineCaseNames) {
    // Every case must survive the trip to its name and back.
    for (auto state : allServiceStateCases) EXPECT_EQ(serviceStateFromRawValue(rawValue(state)), state);
    EXPECT_EQ(rawValue(ServiceState::WAITING_FOR_INPUT), "WAITING_FOR_INPUT");
    // Parsing is exact: wrong case, an empty string and a trailing space are all rejected.
    for (const char* text : {"running", "", "STOPPED ", "Initial"})
        EXPECT_FALSE(serviceStateFromRawValue(text)) << text;
}

TEST_F(ServiceBaseTest, ChangingToTheCurrentStateTellsNobody) {
    service->addObserver(recorder);
    // Added twice, yet told only once per change.
    service->addObserver(recorder);
    LogCapture log;
    // reset from the starting state is no change, so there is no notification and no log line.
    service->reset();
    EXPECT_TRUE(recorder->states().empty());
    EXPECT_TRUE(log.lines().empty());
    service->changeOwnStateTo(ServiceState::RUNNING);
    service->changeOwnStateTo(ServiceState::RUNNING);
    EXPECT_EQ(recorder->states(), std::vector{ServiceState::RUNNING}) << "an observer added twice is told once";
    EXPECT_EQ(log.messages(), std::vector<std::string>{"SegmentationService | Switching to RUNNING"});
}

TEST_F(ServiceBaseTest, StartAndStopRecordTheirStepEventsPerSessionState) {
    AnalyticsCapture analytics;
    // A stop without any start sets STOPPED but sends no finished event.
    service->stop();
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
    EXPECT_TRUE(analytics.events().empty()) << "never started: nothing to finish";

    // Two starts of FRONT_OCR log two started events; the single stop then logs two finished
    // events and clears both entries from tempServices.
    service->start(SessionState::FRONT_OCR);
    service->start(SessionState::FRONT_OCR);
    service->stop();
    EXPECT_TRUE(service->tempServices().empty());

    service->start(SessionState::FRONT_SEGMENTATION);
    // The stop finishes only BACK_OCR, the current state, and leaves the earlier
    // FRONT_SEGMENTATION start pending. The next FRONT_SEGMENTATION start and stop then finish
    // both entries.
    service->start(SessionState::BACK_OCR);
    service->stop();
    EXPECT_EQ(service->tempServices(), std::vector{SessionState::FRONT_SEGMENTATION});
    service->start(SessionState::FRONT_SEGMENTATION);
    service->stop();
    EXPECT_TRUE(service->tempServices().empty());

    EXPECT_EQ(analytics.events(),
              (std::vector<std::string>{"Front OCR started*", "Front OCR started*", "Front OCR finished*",
                                        "Front OCR finished*", "Front Segmentation started*", "Back OCR started*",
                                        "Back OCR finished*", "Front Segmentation started*",
                                        "Front Segmentation finished*", "Front Segmentation finished*"}));
    // The session state stays at the last one started, even after the stop.
    EXPECT_EQ(service->sessionState(), SessionState::FRONT_SEGMENTATION);
}

TEST_F(ServiceBaseTest, NotStartedMeansInitialStoppedOrWaitingForInput) {
    for (auto state : allServiceStateCases) {
        service->changeOwnStateTo(state);
        const bool expected = state == ServiceState::INITIAL || state == ServiceState::STOPPED ||
                              state == ServiceState::WAITING_FOR_INPUT;
        EXPECT_EQ(service->ifNotStarted(), expected) << rawValue(state);
    }
}

TEST_F(ServiceBaseTest, ActivationHandlerFiresOnEveryEntryIntoItsState) {
    int calls = 0;
    service->addObserver(std::make_shared<ServiceStateActivationHandler>(ServiceState::FAILURE, [&] { ++calls; }));
    // Re-entering FAILURE from FAILURE is no change, so the handler runs only on the two real
    // entries.
    service->changeOwnStateTo(ServiceState::FAILURE);
    service->changeOwnStateTo(ServiceState::FAILURE);
    EXPECT_EQ(calls, 1);
    service->changeOwnStateTo(ServiceState::SUCCESS);
    service->changeOwnStateTo(ServiceState::FAILURE);
    EXPECT_EQ(calls, 2);
}

TEST_F(ServiceBaseTest, QueuedActivationHandlerMayStopTheServiceItObserves) {
    // Run inside the state change, this stop would wait for the lock the change holds.
    int calls = 0;
    service->addObserver(std::make_shared<ServiceStateActivationHandler>(
        ServiceState::FAILURE,
        [&] {
            ++calls;
            service->stop();
        },
        &platform::DispatchQueue::main()));
    service->changeOwnStateTo(ServiceState::FAILURE);
    EXPECT_EQ(calls, 0);
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
}

TEST_F(ServiceBaseTest, StartsAndStopsFromTwoThreadsKeepTheStartedListConsistent) {
    // The main queue and a service's own sender queue both start and stop it.
    constexpr int rounds = 2000;
    KavriServiceBase plain(nullptr);
    auto work = [&plain](SessionState state) {
        for (int i = 0; i < rounds; ++i) {
            plain.start(state);
            plain.stop();
        }
    };
    std::thread other(work, SessionState::FRONT_OCR);
    work(SessionState::FRONT_OCR);
    other.join();
    // The final stop clears anything left from the last interleaving, so the started list must end
    // empty.
    plain.stop();
    EXPECT_TRUE(plain.tempServices().empty());
    EXPECT_EQ(plain.sessionState(), SessionState::FRONT_OCR);
}

// MARK: analytics glue

TEST(KavriTelvaneTest, StepEventNames) {
    // Both sub-classification states share one event name. States without an event get an empty
    // string, for starts and stops alike.
    EXPECT_EQ(KavriTelvane::serviceStartEventName(SessionState::FRONT_SUB_CLASSIFICATION),
              "Sub Classification started*");
    EXPECT_EQ(KavriTelvane::serviceStartEventName(SessionState::BACK_SUB_CLASSIFICATION),
              "Sub Classification started*");
    EXPECT_EQ(KavriTelvane::serviceStartEventName(SessionState::FACE_COMPARISON), "");
    EXPECT_EQ(KavriTelvane::serviceStopEventName(SessionState::FRONT_OCR), "Front OCR finished*");
    EXPECT_EQ(KavriTelvane::serviceStopEventName(SessionState::OCR_CONFIRMATION), "");
    const std::vector<std::pair<SessionState, std::string>> cancels{
        {SessionState::NONE, ""},
        {SessionState::SHOW_DOCUMENT_INSTRUCTION, ""},
        {SessionState::FRONT_OCR, "Cancel at FRONT_OCR"},
        {SessionState::SHOW_FACETEC_INSTRUCTION, "Video_selfie_Cancel button"},
        {SessionState::DOCUMENT_IMAGE_CONFIRMATION, "Additional_Document_Image_Preview _Cancel button"},
    };
    // Some states have no cancel event, some use the "Cancel at" form, and some have their own
    // names.
    for (const auto& [state, name] : cancels) EXPECT_EQ(KavriTelvane::cancelEventName(state), name) << rawValue(state);
}

TEST(KavriTelvaneTest, BackSegmentationIsCountedWhileRunning) {
    auto& glue = KavriTelvane::shared();
    const int before = glue.backSegmentationCount();
    // A back segmentation start raises the count; only the back stop lowers it, and a front stop
    // leaves it unchanged.
    glue.recordServiceStartEvent(SessionState::BACK_SEGMENTATION);
    EXPECT_EQ(glue.backSegmentationCount(), before + 1);
    glue.recordServiceStopEvent(SessionState::BACK_SEGMENTATION);
    glue.recordServiceStopEvent(SessionState::FRONT_SEGMENTATION);
    EXPECT_EQ(glue.backSegmentationCount(), before);
}

TEST(KavriTelvaneTest, MessageEventsCarryOneSegmentationEntry) {
    AnalyticsCapture analytics;
    KavriTelvane::shared().recordEvent("TS_Intro", "shown");
    const auto events = analytics.eventsWithSegmentation();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "TS_Intro");
    // The message is carried as the single "Message" entry.
    EXPECT_EQ(events[0].second, (nlohmann::json{{"Message", "shown"}}));
}

TEST(KavriTelvaneTest, SetConfigStartsTheClientForTheTokenEveryTime) {
    // The "SDK" property is the version the framework's resources declare, read by the glue
    // itself: nothing in a test wires it.
    const char* sourceDir = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr);
    std::ifstream info(std::string(sourceDir) + "/resources/Info.json");
    // The expected version comes from the resources file under KAVRI_SOURCE_DIR, the same value
    // the glue reports as "SDK".
    const std::string version = nlohmann::json::parse(info).at("CFBundleShortVersionString").get<std::string>();
    ASSERT_FALSE(version.empty());

    AnalyticsCapture analytics;
    auto& center = platform::NotificationCenter::defaultCenter();
    const size_t registrations = center.registrationCount();
    KavriTelvane::shared().setConfig("ABC-DEFGH", "bank", "key", "https://analytics.test");
    KavriTelvane::shared().setConfig("ABC-DEFGH", "bank", "key", "https://analytics.test");
    const auto config = KavriTelvane::shared().config();
    EXPECT_EQ(config.appKey, "key");
    EXPECT_EQ(config.deviceID, "ABC-DEFGH");
    EXPECT_TRUE(config.manualSessionHandling);
    EXPECT_EQ(config.updateSessionPeriod, 30);
    EXPECT_EQ(config.features, std::vector<std::string>{"crashReporting"});
    EXPECT_EQ(platform::AnalyticsClient::shared().deviceID(), "ABC-DEFGH");
    // After the two calls there are exactly two more notification registrations than before.
    EXPECT_EQ(center.registrationCount(), registrations + 2);
    bool userDetailsSent = false;
    for (const auto& batch : analytics.transport()->sent()) {
        // Parsing without exceptions turns a non-JSON batch into a discarded value, which the
        // contains check then skips.
        auto body = nlohmann::json::parse(batch.body, nullptr, false);
        if (body.contains("user_details")) {
            userDetailsSent = true;
            // The user details must not contain the device ID anywhere in their serialized form.
            EXPECT_EQ(body["user_details"].dump().find("ABC-DEFGH"), std::string::npos);
            EXPECT_EQ(body["user_details"]["custom"]["SDK"], version) << body["user_details"].dump();
        }
    }
    EXPECT_TRUE(userDetailsSent);
    // Posts the terminate notification, then removes the shared glue as an observer, so later
    // tests start without its registrations.
    center.post(platform::Application::willTerminateNotification);
    center.removeObserver(&KavriTelvane::shared());
}

}  // namespace
}  // namespace kavri
