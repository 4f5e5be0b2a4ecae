/*
 * Exercises the steps that run before and around document reading. These are the two instruction
 * services, which share one security service and one timed fake capture service, and the read-data
 * confirmation service. Every test runs on the manual clock, so delayed camera work can be checked
 * by its offset from proceed(). The fixture builds the chain data center, segmentation,
 * classification, security, and both instruction services take the same security service. The
 * tests check camera preparation per state, the purge on start, the framing of the request, the
 * countdown length a security-instruction reply passes on, and the verdict messages of the
 * confirmation service with their rising ids.
 */
#include <gtest/gtest.h>

#include "ReadingStepFakes.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "services/KavriDocumentInstructionsService.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriSecurityService.hpp"
#include "tests/services/SessionFlowFakes.hpp"

namespace kavri::test {
namespace {

using S = ServiceState;

class InstructionServicesTest : public ManualClockTest {
protected:
    // Gives each test a fresh set of services on the fixture's recording sender.
    void SetUp() override {
        ManualClockTest::SetUp();
        capture = std::make_shared<FakeCaptureService>();
        // With timing on, each recorded call carries its offset in milliseconds from `origin`, as
        // in "switchMode@0".
        capture->timed = true;
        auto dataCenter = std::make_shared<KavriDataCenter>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, capture);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, capture);
        // The security service gets no tracker here, because these tests only read and reset its
        // countdown length.
        security =
            std::make_shared<KavriSecurityService>(sender, dataCenter, segmentation, classification, capture, nullptr);
        instructions = std::make_shared<KavriInstructionsService>(sender, security, capture);
        documentInstructions = std::make_shared<KavriDocumentInstructionsService>(sender, security, capture);
        // Built requests carry this key as their "token".
        RequestFactory::setSessionKey("SESSION");
    }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<FakeCaptureService> capture;
    std::shared_ptr<KavriSecurityService> security;
    std::shared_ptr<KavriInstructionsService> instructions;
    std::shared_ptr<KavriDocumentInstructionsService> documentInstructions;
};

TEST_F(InstructionServicesTest, ProceedPreparesTheCameraForTheComingStepWithItsDelays) {
    struct Case {
        SessionState state;
        std::vector<std::string> calls;  // "request@ms since proceed()"
    };
    // Face steps switch mode at once, then unfreeze and pick the front camera 100 ms later. The
    // front security step switches mode and picks the rear camera 500 ms later. The OCR
    // instructions pick the rear camera at once.
    const Case cases[] = {
        {SessionState::SHOW_LIVENESS_INSTRUCTION, {"switchMode@0", "unfreeze@100", "switchToFrontCamera@100"}},
        {SessionState::SHOW_FACE_COMPARISON_INSTRUCTION, {"switchMode@0", "unfreeze@100", "switchToFrontCamera@100"}},
        {SessionState::SHOW_FACETEC_INSTRUCTION, {"switchMode@0", "unfreeze@100", "switchToFrontCamera@100"}},
        {SessionState::SHOW_FRONT_SECURITY_INSTRUCTION, {"switchMode@0", "switchToRearCamera@500"}},
        {SessionState::SHOW_FRONT_OCR_INSTRUCTION, {"switchToRearCamera@0"}},
        {SessionState::SHOW_BACK_OCR_INSTRUCTION, {"switchToRearCamera@0"}},
    };
    for (const auto& c : cases) {
        capture->calls.clear();
        // Resetting the origin makes every offset count from this case's proceed() rather than
        // from an earlier case.
        capture->origin = platform::currentClock().now();
        instructions->start(c.state);
        instructions->proceed();
        // At 99 ms, a call stamped @100 would already show as "@1…", so this checks that the 100
        // ms work has not fired early.
        advance(platform::milliseconds(99));
        // Nothing delayed has run before its time.
        for (const auto& call : capture->calls) EXPECT_EQ(call.find("@1"), std::string::npos) << call;
        // One second covers the longest delay in the table, 500 ms.
        advanceSeconds(1);
        EXPECT_EQ(capture->calls, c.calls) << rawValue(c.state);
    }
    EXPECT_TRUE(sender->sentBytes().empty()) << "showing an instruction sends nothing";

    capture->calls.clear();
    capture->origin = platform::currentClock().now();
    documentInstructions->start(SessionState::SHOW_DOCUMENT_INSTRUCTION);
    documentInstructions->proceed();
    // The second call is neither merged with the first nor cancelling it, so each delayed call
    // appears twice.
    documentInstructions->proceed();  // each call runs its own delayed work
    advanceSeconds(1);
    EXPECT_EQ(capture->calls,
              (std::vector<std::string>{"switchMode@0", "switchMode@0", "unfreeze@100", "switchToRearCamera@100",
                                        "unfreeze@100", "switchToRearCamera@100"}));
}

TEST_F(InstructionServicesTest, StartEmptiesTheOutgoingQueueAndSendRequestTellsTheServer) {
    struct Case {
        KavriInstructionsService* service;
        SessionState state;
    };
    // The document service is driven through a KavriInstructionsService pointer, so both cases
    // share one code path.
    const Case cases[] = {{instructions.get(), SessionState::SHOW_BACK_OCR_INSTRUCTION},
                          {documentInstructions.get(), SessionState::SHOW_DOCUMENT_INSTRUCTION}};
    for (const auto& c : cases) {
        auto log = std::make_shared<StateRecorder>();
        c.service->addObserver(log);
        const size_t before = sender->calls().size();
        c.service->start(c.state);
        // start() makes exactly one sender call, and that call is the purge.
        EXPECT_EQ(sender->calls().size(), before + 1);
        EXPECT_EQ(sender->calls().back(), "purge");
        c.service->sendRequest();
        // The observer sees STARTED and RUNNING only, both recorded by the time the request has
        // gone out.
        EXPECT_EQ(log->states(), (std::vector<S>{S::STARTED, S::RUNNING}));

        const SentMessage message(sender->sentBytes().back());
        // Key order is part of the wire format the test pins.
        EXPECT_EQ(message.keys(), (std::vector<std::string>{"id", "command", "version", "token", "state"}));
        EXPECT_EQ(message.text("command"), "SHOW_INSTRUCTION");
        EXPECT_EQ(message.text("state"), rawValue(c.state));
        // Removing the observer keeps the next case's log separate.
        c.service->removeObserver(log);
    }
}

TEST_F(InstructionServicesTest, SecurityInstructionReplyHandsTheCountdownLengthOn) {
    using namespace wire;
    // The map header counts three or four entries, depending on whether a "data" entry follows.
    const auto reply = [](const std::string& command, const std::string& next, std::optional<Bytes> data) {
        Bytes out = map(data ? 4 : 3) + kv("id", fixint(2)) + kv("command", str(command)) + kv("next_state", str(next));
        return data ? out + kv("data", *data) : out;
    };
    struct Case {
        const char* what;
        Bytes frame;
        int64_t countdown;
    };
    // Only the SHOW_SECURITY_FEATURE_INSTRUCTION command with FRONT_SECURITY_FEATURE as next state
    // touches the length. A FIELD_TIMEOUT of 20 is taken, a missing "data" keeps the default of
    // 30, and a "data" map without the key yields 0.
    const Case cases[] = {
        {"length for the front step",
         reply("SHOW_SECURITY_FEATURE_INSTRUCTION", "FRONT_SECURITY_FEATURE", map(1) + kv("FIELD_TIMEOUT", fixint(20))),
         20},
        {"for the back step",
         reply("SHOW_SECURITY_FEATURE_INSTRUCTION", "BACK_SECURITY_FEATURE", map(1) + kv("FIELD_TIMEOUT", fixint(20))),
         30},
        {"another command",
         reply("SHOW_INSTRUCTION", "FRONT_SECURITY_FEATURE", map(1) + kv("FIELD_TIMEOUT", fixint(20))), 30},
        {"no data: the length stays", reply("SHOW_SECURITY_FEATURE_INSTRUCTION", "FRONT_SECURITY_FEATURE", {}), 30},
        {"data without the key", reply("SHOW_SECURITY_FEATURE_INSTRUCTION", "FRONT_SECURITY_FEATURE", map(0)), 0},
    };
    AnalyticsCapture analytics;
    for (const auto& c : cases) {
        // reset() puts the length back to 30 before each case.
        security->reset();
        instructions->processResult(c.frame);
        EXPECT_EQ(security->getCountdownInterval(), c.countdown) << c.what;
        // Handling the reply never moves the instruction service's own state.
        EXPECT_EQ(instructions->getOwnState(), S::INITIAL) << c.what;
    }
    const auto events = analytics.events();
    // The events are counted over all five cases together.
    EXPECT_EQ(std::count(events.begin(), events.end(), "SF Instruction finished*"), 3);
    // The document instructions' reply changes nothing.
    security->reset();
    // The same frame that set 20 through the plain instruction service leaves the default in place
    // here.
    documentInstructions->processResult(cases[0].frame);
    EXPECT_EQ(security->getCountdownInterval(), 30);
}

TEST_F(InstructionServicesTest, ReadDataConfirmationSendsTheUsersVerdict) {
    KavriOCRConfirmationService confirmation(sender);
    auto log = std::make_shared<StateRecorder>();
    confirmation.addObserver(log);
    AnalyticsCapture analytics;

    confirmation.start(SessionState::OCR_CONFIRMATION);
    // The step stops as soon as it starts and sends nothing until the user decides.
    EXPECT_EQ(log->states(), (std::vector<S>{S::STARTED, S::STOPPED}));
    EXPECT_TRUE(sender->sentBytes().empty());
    const auto events = analytics.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "OCR Confirm started*"), events.end());

    confirmation.confirm();
    // A second confirm() still sends its own message and adds no state change.
    confirmation.confirm();
    EXPECT_EQ(confirmation.getOwnState(), S::STOPPED);
    confirmation.reject();
    // reject() sends and reports FAILURE after the two confirmations.
    EXPECT_EQ(log->states(), (std::vector<S>{S::STARTED, S::STOPPED, S::FAILURE}));

    const auto sent = sender->sentBytes();
    // Each confirm() or reject() sends exactly one message, three in all.
    ASSERT_EQ(sent.size(), 3u);
    const bool verdicts[] = {true, true, false};
    std::vector<int64_t> ids;
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentMessage message(sent[i]);
        EXPECT_EQ(message.text("command"), "OCR_CONFIRMATION");
        EXPECT_EQ(message.text("state"), "OCR_CONFIRMATION");
        EXPECT_EQ(message.dataKeys(), std::vector<std::string>{"confirmed"});
        EXPECT_EQ(message.data("confirmed").as<bool>(), verdicts[i]);
        ids.push_back(message.integer("id"));
    }
    // Each message takes a new, strictly larger id.
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
}

}  // namespace
}  // namespace kavri::test
