/*
 * Tests the security processing card overlay, which places a processing header over a card's mask
 * cut-out and keeps an abort overlay as its last child. The fixture builds the overlay from a base
 * card overlay and a recording overlay. It shows the overlay by creating the root view in a
 * window, calling onShow and laying out, and it takes the overlay off by removing the view and
 * calling cleanup. Analytics events are captured for the whole test. The tests check where the
 * header sits against the cut-out, that repeated showings leave one header and log their events
 * once each, and the title font on either side of 569 points.
 */
#include "screens/ident_view/security/KavriSecurityProcessingCardOverlay.hpp"

#include <gtest/gtest.h>

#include "AnalyticsCapture.hpp"
#include "OverlayTestSupport.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri {
namespace {

class SecurityProcessingCardTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Capturing starts here and stops in TearDown, so events() lists everything the showings
        // of one test logged.
        analytics = std::make_unique<test::AnalyticsCapture>();
    }
    void TearDown() override {
        analytics.reset();
        ViewsTest::TearDown();
    }

    /// Builds, shows and lays out one showing in `window`.
    void show() {
        // The root view is created at the window's size and added before onShow, and layout runs
        // last, so the frames are final when the tests measure them.
        root = overlay->createView(window->bounds());
        window->addSubview(root);
        overlay->onShow(nullptr);
        window->layoutIfNeeded();
    }
    void takeOff() {
        root->removeFromSuperview();
        overlay->cleanup();
    }
    // Counts the processing headers in the whole subtree, so a header left over from an earlier
    // showing would be counted too.
    static int headersIn(const platform::View& view) {
        int count = dynamic_cast<const KavriSecurityProcessingHeaderView*>(&view) ? 1 : 0;
        for (const auto& child : view.subviews()) count += headersIn(*child);
        return count;
    }

    std::shared_ptr<KavriBaseCardViewOverlay> card = std::make_shared<KavriBaseCardViewOverlay>();
    std::shared_ptr<KavriSecurityProcessingCardOverlay> overlay = std::make_shared<KavriSecurityProcessingCardOverlay>(
        card, std::make_shared<test::RecordingOverlay>("message", test::makeJournal()));
    std::shared_ptr<platform::Window> window = platform::Window::make();
    std::shared_ptr<platform::View> root;
    std::unique_ptr<test::AnalyticsCapture> analytics;
};

TEST_F(SecurityProcessingCardTest, TheHeaderSitsOnTheMiddleOfTheCutOutWithTheSameInsetOnBothSides) {
    show();
    const auto cutOut = card->maskView.lock()->maskRect();
    ASSERT_GT(cutOut.width(), 0) << "the card layout has a cut-out";
    const auto& header = overlay->headerView();
    ASSERT_TRUE(header);
    const auto frame = header->convertRect(header->bounds(), window.get());
    // The header is inset 20 points from the cut-out on the left, and its right margin to the
    // window edge must equal that same inset, cutOut.minX() + 20.
    EXPECT_NEAR(frame.minX(), cutOut.minX() + 20, 0.01);
    EXPECT_NEAR(window->bounds().width() - frame.maxX(), cutOut.minX() + 20, 0.01);
    // The header's vertical centre must match the cut-out's vertical centre, within 0.01 points.
    EXPECT_NEAR(frame.minY() + frame.height() / 2, cutOut.minY() + cutOut.height() / 2, 0.01);
    EXPECT_GE(frame.height(), 70);
    EXPECT_TRUE(overlay->isShowingLoading());
    // The close button stays on top of everything the card shows.
    EXPECT_TRUE(dynamic_cast<KavriAbortOverlay*>(overlay->children().back().get()));
}

TEST_F(SecurityProcessingCardTest, EveryShowingHasOneHeaderAndItsOwnTimedEvent) {
    show();
    takeOff();
    show();
    // Checked both in the current root and in the whole window, so a header from the first showing
    // would fail either count.
    EXPECT_EQ(headersIn(*root), 1);
    EXPECT_EQ(headersIn(*window), 1);
    takeOff();
    // Each showing logs one pair of events, so two showings give four entries in order.
    EXPECT_EQ(analytics->events(),
              (std::vector<std::string>{
                  "SF_Verifying results screen shown", "TS_Security feature verifying results screen",
                  "SF_Verifying results screen shown", "TS_Security feature verifying results screen"}));
}

TEST_F(SecurityProcessingCardTest, TheHeaderTitleIsSmallerBelow569Points) {
    // A distinct colour is set, so the colour check can only pass if the title takes the Message
    // colour.
    KavriStyle::setColor(KavriStyle::Color::Message, 0x123456);
    struct Case {
        double height;
        double fontSize;
    };
    // At 568 points high the title is 18 points; from 569 points it is 22.
    for (const auto& c : {Case{568, 18}, Case{569, 22}}) {
        auto profile = platform::DeviceProfile::medium();
        profile.size.height = c.height;
        useProfile(profile);
        // Built directly rather than through the overlay, so only the header's own styling is
        // checked.
        auto header = KavriBaseView::make<KavriSecurityProcessingHeaderView>();
        auto title = header->titleView.lock();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font().pointSize, c.fontSize) << c.height;
        EXPECT_EQ(title->text(), KavriTextService::shared().text(
                                     KavriTextService::Keys::kavri_platform_securityfeature_analyzing_v4_header));
        EXPECT_EQ(title->textColor(), KavriStyle::color(KavriStyle::Color::Message));
    }
}

}  // namespace
}  // namespace kavri
