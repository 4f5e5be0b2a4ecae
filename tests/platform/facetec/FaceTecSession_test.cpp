/*
 * Tests the simulated FaceTec session: SDK initialisation, the scripted scan flow, localisation
 * tables and the screen drawn while a session runs. ScriptedProcessor stands in for the app's
 * processor, answering each scan by a rule and recording the results and callbacks it gets. Each
 * test resets the SDK singleton, sets a script, creates the session controller for the processor
 * and presents it. Script steps are timed from the end of the presentation transition and driven
 * by the manual clock.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FaceTecSupport.hpp"
#include "ManualClockFixture.hpp"
#include "ProfilePicture.hpp"
#include "TempDirectory.hpp"
#include "platform/facetec/FaceTecSDK.hpp"
#include "platform/facetec/FaceTecSessionViewController.hpp"
#include "platform/foundation/Base64.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::test {
namespace {

using platform::FaceTecSDK;
using platform::FaceTecSessionScript;

/// Answers each scan by a rule and records what the session asked of it.
class ScriptedProcessor final : public platform::FaceTecFaceScanProcessorDelegate {
public:
    // none leaves the scan unanswered, so a test can answer through lastCallback itself.
    enum class Answer { succeed, retry, cancel, none };
    std::function<Answer(int scan)> rule = [](int) { return Answer::succeed; };
    std::vector<std::shared_ptr<const platform::FaceTecSessionResult>> results;
    std::shared_ptr<platform::FaceTecFaceScanResultCallback> lastCallback;
    int done = 0;

    void processSessionWhileFaceTecSDKWaits(
        const std::shared_ptr<const platform::FaceTecSessionResult>& result,
        const std::shared_ptr<platform::FaceTecFaceScanResultCallback>& callback) override {
        results.push_back(result);
        lastCallback = callback;
        // Scans are numbered from 1: the rule gets the count of results once this one is stored.
        switch (rule(static_cast<int>(results.size()))) {
            case Answer::succeed: callback->onFaceScanResultSucceed(); break;
            case Answer::retry: callback->onFaceScanResultRetry(); break;
            case Answer::cancel: callback->onFaceScanResultCancel(); break;
            case Answer::none: break;
        }
    }
    // Counts how often the SDK reports the session over; the tests expect 1 for each finished
    // session.
    void onFaceTecSDKCompletelyDone() override { ++done; }
};

class FaceTecSessionTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The SDK is a singleton, so it is reset before and after each test to keep one test's
        // state out of the next.
        FaceTecSDK::sdk().reset();
    }
    void TearDown() override {
        FaceTecSDK::sdk().reset();
        ManualClockTest::TearDown();
    }
    static void initialize() { ASSERT_TRUE(initializeFaceTecSDK(makeFaceScanEncryptionKey())); }

    /// Presents a session of `script` and lets it appear.
    std::shared_ptr<platform::FaceTecSessionViewController> present(const FaceTecSessionScript& script) {
        // The script is set first, then createSessionVC builds the controller for `processor`; the
        // cast gives the tests its concrete accessors.
        FaceTecSDK::sdk().setSessionScript(script);
        auto session = std::dynamic_pointer_cast<platform::FaceTecSessionViewController>(
            FaceTecSDK::sdk().createSessionVC(processor));
        presenter->present(session, true);
        // Advancing by the transition duration finishes the presentation, the point from which the
        // script's steps are timed.
        advanceSeconds(platform::ViewController::kTransitionDuration);
        return session;
    }

    std::shared_ptr<ScriptedProcessor> processor = std::make_shared<ScriptedProcessor>();
    std::shared_ptr<platform::ViewController> presenter = std::make_shared<platform::ViewController>();
};

TEST_F(FaceTecSessionTest, InitialisationAcceptsOnlyAnRsaPublicKey) {
    // An empty string and a PEM block without a valid key are both refused and leave the SDK
    // uninitialised.
    EXPECT_FALSE(initializeFaceTecSDK(""));
    EXPECT_FALSE(initializeFaceTecSDK("-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n"));
    EXPECT_FALSE(FaceTecSDK::sdk().isInitialized());
    initialize();
    EXPECT_TRUE(FaceTecSDK::sdk().isInitialized());
    EXPECT_TRUE(initializeFaceTecSDK("garbage")) << "a later bad key keeps the earlier initialisation";
}

TEST_F(FaceTecSessionTest, WithoutInitialisationTheSessionEndsAtOnceWithNothingHandedOver) {
    auto session = present(FaceTecSessionScript::success());
    // runUntilIdle is enough: without initialisation the session ends without any clock time
    // passing.
    runUntilIdle();
    EXPECT_TRUE(processor->results.empty());
    EXPECT_EQ(processor->done, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(FaceTecSessionTest, EachStepWaitsItsTimeAfterTheScreenAppeared) {
    initialize();
    auto session = present(FaceTecSessionScript::success());
    // One millisecond short of 1 s after the appearance nothing has been handed over; the scan
    // arrives at exactly 1 s.
    advance(platform::seconds(1.0) - std::chrono::milliseconds(1));
    EXPECT_TRUE(processor->results.empty());
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(processor->results.size(), 1u);
    // The default rule answers succeed, which ends the session and dismisses it.
    runUntilIdle();
    EXPECT_EQ(processor->done, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(FaceTecSessionTest, ACompletedScanCarriesAFaceScanAndSixDecodableAuditPictures) {
    initialize();
    present(FaceTecSessionScript::success());
    advanceSeconds(1.0);
    ASSERT_EQ(processor->results.size(), 1u);
    const auto& result = *processor->results.front();
    EXPECT_EQ(result.status(), platform::FaceTecSessionStatus::sessionCompleted);
    ASSERT_TRUE(result.faceScan());
    // faceScanBase64 is the Base64 form of the faceScan bytes.
    EXPECT_EQ(platform::Base64::decode(*result.faceScanBase64()), result.faceScan());
    ASSERT_TRUE(result.auditTrailCompressedBase64());
    ASSERT_EQ(result.auditTrailCompressedBase64()->size(), 6u);
    for (const auto& entry : *result.auditTrailCompressedBase64()) {
        auto bytes = platform::Base64::decode(entry);
        ASSERT_TRUE(bytes);
        // Each of the six audit entries decodes from Base64 to bytes and from JPEG to a picture.
        EXPECT_TRUE(platform::Jpeg::decode(*bytes));
    }
}

TEST_F(FaceTecSessionTest, ScriptsPlayTheirOutcomes) {
    using Answer = ScriptedProcessor::Answer;
    struct Case {
        const char* name;
        std::function<Answer(int)> rule;
        std::vector<int> statuses;  // of the results handed over, in order
        bool distinctScans;
    };
    // Scripts are looked up by name, so one script appears with different rules; statuses are the
    // numbers handed to the processor, 0 being a completed scan.
    const std::vector<Case> cases{
        {"success", [](int) { return Answer::succeed; }, {0}, false},
        {"retry_then_success", [](int scan) { return scan == 1 ? Answer::retry : Answer::succeed; }, {0, 0}, true},
        // The user gives up after a retry when the script has no scan left.
        {"success", [](int) { return Answer::retry; }, {0}, false},
        {"cancel_2", [](int) { return Answer::cancel; }, {2}, false},
        {"cancel_5", [](int) { return Answer::cancel; }, {5}, false},
        {"cancel_8", [](int) { return Answer::cancel; }, {8}, false},
        // A cancelled scan ends the session whatever the answer.
        {"cancel_2", [](int) { return Answer::retry; }, {2}, false},
        {"closed_before_scan", [](int) { return Answer::succeed; }, {}, false},
    };
    initialize();
    for (const auto& script : cases) {
        SCOPED_TRACE(script.name);
        // Each case gets a fresh processor, so results and done count that case alone; the
        // presenter is shared and must be empty again at the end.
        processor = std::make_shared<ScriptedProcessor>();
        processor->rule = script.rule;
        auto named = FaceTecSessionScript::named(script.name);
        ASSERT_TRUE(named);
        present(*named);
        // Ten seconds covers every script's steps; runUntilIdle then drains the dismissal.
        advanceSeconds(10);
        runUntilIdle();
        std::vector<int> statuses;
        for (const auto& result : processor->results) statuses.push_back(result->status());
        EXPECT_EQ(statuses, script.statuses);
        for (const auto& result : processor->results) {
            // Only completed results carry a face scan and an audit trail.
            EXPECT_EQ(result->faceScan().has_value(), result->status() == 0);
            EXPECT_EQ(result->auditTrailCompressedBase64().has_value(), result->status() == 0);
        }
        if (script.distinctScans) {
            // The retry produces a second scan that differs from the first.
            EXPECT_NE(processor->results[0]->faceScan(), processor->results[1]->faceScan());
        }
        EXPECT_EQ(processor->done, 1);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
    // A name with no script gives nothing back.
    EXPECT_FALSE(FaceTecSessionScript::named("cancel_3"));
}

TEST_F(FaceTecSessionTest, OnlyTheFirstAnswerToTheAwaitedScanCounts) {
    initialize();
    // Under rule none nothing answers, so the test answers through the captured callbacks.
    processor->rule = [](int) { return ScriptedProcessor::Answer::none; };
    present(FaceTecSessionScript::retryThenSuccess());
    advanceSeconds(1.0);
    auto first = processor->lastCallback;
    first->onFaceScanResultRetry();
    // The retry already answered this scan, so the later succeed on the same callback leaves the
    // session open.
    first->onFaceScanResultSucceed();  // late and stale: ignored
    runUntilIdle();
    EXPECT_EQ(processor->done, 0);
    // After the retry, the second scan arrives 1 s later.
    advanceSeconds(1.0);
    ASSERT_EQ(processor->results.size(), 2u);
    first->onFaceScanResultSucceed();  // the old scan's callback cannot end the new scan
    runUntilIdle();
    EXPECT_EQ(processor->done, 0);
    // Only the newest scan's callback ends the session.
    processor->lastCallback->onFaceScanResultSucceed();
    runUntilIdle();
    EXPECT_EQ(processor->done, 1);
}

TEST_F(FaceTecSessionTest, LocalisationTableFromABundle) {
    TempDirectory folder;
    // "number" holds a non-string value, so its lookup falls back to the key itself.
    folder.write("FaceTec.json", R"({"kavri_facetec_ready_header": "Bereit?", "number": 3})");
    folder.write("Broken.json", "{");
    const platform::Bundle bundle(folder.path());
    FaceTecSDK::sdk().configureLocalization("FaceTec", bundle);
    EXPECT_EQ(FaceTecSDK::sdk().localizedString("kavri_facetec_ready_header"), "Bereit?");
    EXPECT_EQ(FaceTecSDK::sdk().localizedString("number"), "number");
    // A missing or malformed table keeps the texts there are.
    FaceTecSDK::sdk().configureLocalization("Missing", bundle);
    FaceTecSDK::sdk().configureLocalization("Broken", bundle);
    EXPECT_EQ(FaceTecSDK::sdk().localizedString("kavri_facetec_ready_header"), "Bereit?");

    // The framework's own table supplies the English header text.
    FaceTecSDK::sdk().configureLocalization("FaceTec", platform::Bundle::framework());
    auto session = present(FaceTecSessionScript::closedBeforeScan());
    EXPECT_EQ(session->headerText(), "Get ready for your video selfie");
}

TEST_F(FaceTecSessionTest, WhileItRunsTheScreenShowsTheCameraInAnOvalUnderAReadableHeader) {
    // The frame is set to a grey of 0.33, so a frame pixel can be told apart from the camera
    // picture.
    platform::FaceTecCustomization look;
    look.frameCustomization.backgroundColor = platform::Color::white(0.33);
    look.ovalCustomization.strokeColor = platform::Color::whiteColor();
    look.guidanceCustomization.foregroundColor = platform::Color::whiteColor();
    FaceTecSDK::sdk().setCustomization(look);
    initialize();
    FaceTecSDK::sdk().configureLocalization("FaceTec", platform::Bundle::framework());
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        // Each profile gets its own screen size, window and presenter.
        platform::Screen::main().setProfile(profile);
        auto window = platform::Window::make();
        presenter = std::make_shared<platform::ViewController>();
        window->setRootViewController(presenter);
        auto session = present(FaceTecSessionScript::closedBeforeScan());
        ASSERT_FALSE(session->isFinished());
        window->layoutIfNeeded();
        writeGalleryPicture(*window, "screen-renders", "facetec-session", profile);

        // The header: inside the safe area, every line of it shown.
        const auto& header = *session->headerLabel();
        const auto headerFrame = header.convertRect(header.bounds(), window.get());
        EXPECT_GE(headerFrame.minX(), 0);
        EXPECT_LE(headerFrame.maxX(), profile.size.width);
        EXPECT_GE(headerFrame.minY(), profile.safeAreaInsets.top + 10);
        // With half a point of slack, the label's height must hold all the lines sizeThatFits
        // needs at its width, so no line is cut off.
        EXPECT_GE(header.bounds().height() + 0.5, header.sizeThatFits({header.bounds().width(), 0}).height);
        EXPECT_FALSE(header.text().empty());

        // The camera's face shows through the oval, the frame around it; the header lies above it.
        const auto oval = platform::FaceTecSessionViewController::ovalRect(window->bounds(), profile.safeAreaInsets);
        EXPECT_LE(headerFrame.maxY(), oval.minY());
        EXPECT_LE(oval.maxY(), profile.size.height - profile.safeAreaInsets.bottom);
        const auto picture = platform::Renderer::render(*window, 1);
        // The pixel at x = 4 and the oval's middle height lies in the frame beside the oval, so
        // its red must be the customised 0.33.
        const auto frame = picture->pixel(4, int(oval.midY()));
        EXPECT_NEAR(frame.red, 0.33, 0.01);
        // The oval's centre must differ from the frame by more than 0.1, summed over the channels,
        // for a camera picture to show there.
        const auto face = picture->pixel(int(oval.midX()), int(oval.midY()));
        EXPECT_GT(
            std::abs(face.red - frame.red) + std::abs(face.green - frame.green) + std::abs(face.blue - frame.blue), 0.1)
            << "no camera picture in the oval";
        // The closed-before-scan script ends the session within 5 s.
        advanceSeconds(5);
        EXPECT_TRUE(session->isFinished());
    }
    // Restores the tall profile for the tests that follow.
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
}

}  // namespace
}  // namespace kavri::test
