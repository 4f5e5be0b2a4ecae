/*
 * Tests three older instruction overlays: a plain text screen, a document instruction screen and a
 * stage instruction screen. The document screen shows the server text for its document type's key,
 * or the key itself when no text was imported. The stage screen prepares its step once when shown;
 * its start button sends the step's request only while the channel is up, and otherwise asks for
 * the no-connection popup. Doubles stand in for the channel, which has a settable connected flag,
 * and for the step, which counts what it is asked to do. The fixture installs the router double
 * and clears the shared document type afterwards.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/base_overlay/KavriStageInstructionsOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserDocumentInstructionOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserInstructionsOverlay.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri {
namespace {

/// The channel of an instruction step, up or down as the test sets it.
class ChannelDouble : public RequestSender {
public:
    // Anything sent is dropped; only `isConnected` matters to these tests.
    void send(const std::shared_ptr<const Sendable>&) override {}
    void purgeQueue() override {}
    bool isConnected() const override { return connected; }
    bool connected = true;
};

/// An instruction step that counts what the stage asks of it.
class CountingInstructionsService : public KavriInstructionsService {
public:
    // The step gets the test's channel, which is how the stage learns whether the connection is
    // up.
    explicit CountingInstructionsService(std::shared_ptr<ChannelDouble> channel)
        : KavriInstructionsService(channel, nullptr, nullptr) {}
    // The stage's preparation of the step is counted here.
    void proceed() override { ++prepared; }
    void sendRequest() override { ++requests; }
    int prepared = 0;
    int requests = 0;
};

class OlderInstructionOverlaysTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        router = test::RouterDouble::install();
    }
    void TearDown() override {
        // The document type is shared static state, so it is cleared to keep later tests from
        // seeing it.
        KavriStartDocumentComponentService::typeOfDocument().clear();
        test::RouterDouble::uninstall();
        ViewsTest::TearDown();
    }
    std::shared_ptr<test::RouterDouble> router;
};

TEST_F(OlderInstructionOverlaysTest, TheTextScreensShowTheirTextAndTheDocumentTypesServerText) {
    auto plain = std::make_shared<KavriUserInstructionsOverlay>("Hold your phone still");
    test::OverlayScreen plainScreen(plain);
    EXPECT_EQ(plain->centerText.lock()->text(), "Hold your phone still");
    EXPECT_TRUE(platform::UiTestDriver::isVisible(*plain->centerView.lock()));

    // The document type selects which text key the document screen reads.
    KavriStartDocumentComponentService::typeOfDocument() = "utilityBill";
    const std::string key = "kavri.platform.documentcapture.v2.utilityBill.initial";
    for (const auto& [serverText, shown] :
         {std::pair<std::string, std::string>{"", key},
          std::pair<std::string, std::string>{"Place the bill in the frame", "Place the bill in the frame"}}) {
        // Resets the texts so the first case really has no server text.
        KavriTextService::shared().reset();
        if (!serverText.empty()) KavriTextService::shared().importTexts({{key, serverText}});
        // The document screen reads the shared type, not an argument, so it takes only `nullptr`
        // here.
        auto document = std::make_shared<KavriUserDocumentInstructionOverlay>(nullptr);
        test::OverlayScreen screen(document);
        EXPECT_EQ(document->centerText.lock()->text(), shown);
        EXPECT_DOUBLE_EQ(document->centerText.lock()->font().pointSize, 18);
        // What a capture screen over it reads to place itself.
        ASSERT_TRUE(document->containerViewBottomConstraint);
        EXPECT_GT(document->containerView.lock()->frame().height(), 0);
    }
}

TEST_F(OlderInstructionOverlaysTest, StageShownPreparesTheStepOnceAndItsStartFollowsTheChannel) {
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "channel up" : "channel down");
        // The router lives across both passes, so its popup count is reset each time.
        router->noConnectionPopups = 0;
        auto channel = std::make_shared<ChannelDouble>();
        channel->connected = connected;
        auto service = std::make_shared<CountingInstructionsService>(channel);
        auto presenter = std::make_shared<test::RecordingPresenter>();
        auto stage = std::make_shared<KavriStageInstructionsOverlay>(
            std::vector<std::string>{"KAVRI_PROGRESS_1", "KAVRI_PROGRESS_2"}, "Front side",
            "Hold the front of your ID card in the frame.", "Start");
        stage->presenter = presenter;
        test::OverlayScreen screen(stage);
        // Showing the stage prepares the step, and a second of waiting does not prepare it again.
        stage->onShow(service);
        advanceSeconds(1);
        EXPECT_EQ(service->prepared, 1);
        EXPECT_TRUE(stage->imageView.lock()->isImagesAnimating());
        EXPECT_DOUBLE_EQ(stage->contentView.lock()->layer()->cornerRadius, 8);

        auto button = stage->buttonStart.lock();
        // With the channel up, a tap sends the request, slides the stage away and closes it. With
        // it down, nothing is sent and the no-connection popup is asked for instead.
        ASSERT_TRUE(platform::UiTestDriver::tap(button));
        advanceSeconds(1);
        EXPECT_EQ(service->requests, connected ? 1 : 0);
        EXPECT_EQ(presenter->removed.size(), connected ? 1u : 0u) << "slid away and closed";
        EXPECT_EQ(router->noConnectionPopups, connected ? 0 : 1);
        // A failed start leaves the button disabled and dimmed to 0.3.
        EXPECT_EQ(button->isEnabled(), connected);
        EXPECT_DOUBLE_EQ(button->alpha(), connected ? 1.0 : 0.3);

        // The connection comes back.
        stage->onNetworkStatusChanged(true);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
    }
}

}  // namespace
}  // namespace kavri
