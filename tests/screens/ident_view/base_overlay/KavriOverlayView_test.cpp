/*
 * Tests the base overlay and the composite overlay. Covered are check-mark scaling, the default
 * loading animation, how `close` routes through a container or presenter, and slide animations run
 * on the manual clock. Also covered are connection notifications, layout-name derivation, xib
 * loading and how the composite builder orders and forwards to its children. Recording overlays
 * write each call into a shared journal, and recording presenters collect removal requests, so
 * both order and routing can be checked. The fixture sets the tall device profile in SetUp and
 * again in TearDown because one test changes the screen height.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ManualClockFixture.hpp"
#include "OverlayTestSupport.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Animator.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using test::makeJournal;
using test::RecordingOverlay;
using test::RecordingPresenter;

class OverlayBaseTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    }
    void TearDown() override {
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        ManualClockTest::TearDown();
    }
    static void postConnection(const platform::UserInfo& info) {
        // Posts the same notification the channel uses, with the given user info and no sender.
        platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr, info);
    }
};

TEST_F(OverlayBaseTest, IndicatorAndCheckMarkScaleWithTheScreenHeight) {
    struct Case {
        double height;
        double side;
    };
    // The side scales linearly with the screen height, 117 at 813. For example, 117 × 568 / 813 =
    // 81.74 and 117 × 896 / 813 = 128.94. The centre sits 30 below the middle.
    for (const auto& c : {Case{813, 117}, Case{568, 81.74}, Case{896, 128.94}}) {
        auto profile = platform::DeviceProfile::tall();
        profile.size.height = c.height;
        platform::Screen::main().setProfile(profile);
        auto overlay = std::make_shared<KavriOverlayView>();
        // The root is sized to the case height so the centring can be checked against it.
        overlay->view = std::make_shared<platform::View>(platform::Rect{0, 0, 375, c.height});
        overlay->showCheckedMark();
        overlay->view->layoutIfNeeded();
        const auto frame = overlay->checkedMarkAnimationView()->frame();
        EXPECT_NEAR(frame.size.width, c.side, 0.01) << c.height;
        EXPECT_NEAR(frame.size.height, c.side, 0.01) << c.height;
        EXPECT_NEAR(frame.midY(), c.height / 2 + 30, 0.01) << c.height;
        EXPECT_EQ(overlay->checkedMarkAnimationView()->accessibilityLabel, "kavri_platform_tick_success");
    }
}

TEST_F(OverlayBaseTest, DefaultLoadingShowsOnceUntilCleanedUp) {
    auto overlay = std::make_shared<KavriOverlayView>();
    overlay->view = std::make_shared<platform::View>(platform::Rect{0, 0, 375, 812});
    overlay->showDefaultLoading();
    auto first = overlay->loadingAnimationView();
    ASSERT_TRUE(first);
    // A second call reuses the view already shown instead of adding another.
    overlay->showDefaultLoading();
    EXPECT_EQ(overlay->loadingAnimationView(), first);
    EXPECT_EQ(overlay->view->subviews().size(), 1u);

    // Clean-up hides the animation and ends the loading state, but leaves the view attached until
    // the next show.
    overlay->cleanup();
    EXPECT_FALSE(overlay->isShowingLoading());
    EXPECT_TRUE(first->isHidden());
    // Showing again, this time in a rectangle, replaces the old view with a new one and detaches
    // the old.
    overlay->showDefaultLoading(platform::Rect{100, 200, 50, 60});
    auto second = overlay->loadingAnimationView();
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->superview());
    overlay->view->layoutIfNeeded();
    // Centred in the rectangle given.
    EXPECT_NEAR(second->frame().midX(), 125, 0.01);
    EXPECT_NEAR(second->frame().midY(), 230, 0.01);
}

TEST_F(OverlayBaseTest, CloseGoesThroughTheCompositeOrThePresenter) {
    auto journal = makeJournal();
    auto presenter = std::make_shared<RecordingPresenter>();

    auto lone = std::make_shared<RecordingOverlay>("lone", journal);
    lone->close();  // neither container nor presenter: nothing to ask
    EXPECT_TRUE(presenter->removed.empty());

    lone->presenter = presenter;
    // With a presenter, the overlay asks it to remove the overlay itself.
    lone->close();
    ASSERT_EQ(presenter->removed.size(), 1u);
    EXPECT_EQ(presenter->removed[0], lone);

    auto a = std::make_shared<RecordingOverlay>("a", journal);
    auto b = std::make_shared<RecordingOverlay>("b", journal);
    auto c = std::make_shared<RecordingOverlay>("c", journal);
    auto composite = KavriCompositeOverlayBuilder().add(a).add(b).add(c).build();
    composite->presenter = presenter;
    auto container = std::make_shared<platform::View>(platform::Rect{0, 0, 375, 812});
    container->addSubview(composite->createView(container->bounds()));

    // Closing a child of a composite detaches every child's view and asks the presenter to remove
    // the composite, not the child.
    c->close();
    for (const auto& child : {a, b, c}) EXPECT_FALSE(child->view->superview()) << child->name;
    ASSERT_EQ(presenter->removed.size(), 2u);
    EXPECT_EQ(presenter->removed[1], composite);
}

TEST_F(OverlayBaseTest, NestedCompositeClosesOnlyItsOwnChildren) {
    auto journal = makeJournal();
    auto presenter = std::make_shared<RecordingPresenter>();
    auto inner = std::make_shared<RecordingOverlay>("inner", journal);
    auto sibling = std::make_shared<RecordingOverlay>("sibling", journal);
    auto nested = KavriCompositeOverlayBuilder().add(inner).build();
    auto outer = KavriCompositeOverlayBuilder().add(sibling).add(nested).build();
    outer->presenter = presenter;
    // The tree is built without a parent container, so only the outer composite has a presenter.
    outer->createView({0, 0, 375, 812});

    // The nested composite handles the close itself: only its own child is detached, and the outer
    // composite and presenter are left alone.
    inner->close();
    EXPECT_FALSE(inner->view->superview());
    EXPECT_TRUE(sibling->view->superview());
    EXPECT_TRUE(presenter->removed.empty());
}

TEST_F(OverlayBaseTest, SlideUpNeedsARootView) {
    auto overlay = std::make_shared<KavriOverlayView>();
    int completions = 0;
    // Without a root view, nothing animates and the completion is never called.
    overlay->slideUp([&](bool) { ++completions; });
    advanceSeconds(1);
    EXPECT_EQ(completions, 0);

    overlay->view = std::make_shared<platform::View>(platform::Rect{0, 0, 375, 812});
    // Clears earlier records so exactly this slide is counted.
    platform::Animator::shared().clearRecorded();
    // An unfinished run would add 100, so a count of 1 proves the completion reported a finished
    // animation.
    overlay->slideUp([&](bool finished) { completions += finished ? 1 : 100; });
    ASSERT_EQ(platform::Animator::shared().recorded().size(), 1u);
    EXPECT_DOUBLE_EQ(platform::Animator::shared().recorded()[0].duration, 0.4);
    EXPECT_EQ(platform::Animator::shared().recorded()[0].curve, platform::AnimationCurve::easeOut);
    // The end position is applied at once, and the animation runs toward it.
    EXPECT_EQ(overlay->view->frame().origin.y, 0);
    advanceSeconds(0.4);
    EXPECT_EQ(completions, 1);
}

TEST_F(OverlayBaseTest, SlideDownClosesOnlyWhenTheAnimationFinished) {
    auto journal = makeJournal();
    auto presenter = std::make_shared<RecordingPresenter>();
    auto overlay = std::make_shared<RecordingOverlay>("sheet", journal);
    overlay->presenter = presenter;
    overlay->createView({0, 0, 375, 812});

    // The view is moved down by its own height, 812.
    overlay->slideDownAndClose();
    EXPECT_EQ(overlay->view->frame().origin.y, 812);
    // An interrupted slide completes as unfinished, which must not close the overlay.
    platform::Animator::shared().interrupt(overlay->view.get());
    advanceSeconds(0.5);
    EXPECT_TRUE(presenter->removed.empty());

    overlay->slideDownAndClose();
    // An uninterrupted slide closes the overlay once it finishes.
    advanceSeconds(0.3);
    EXPECT_EQ(presenter->removed.size(), 1u);
}

TEST_F(OverlayBaseTest, ConnectionChangesReachOnlyOverlaysThatBuiltTheirView) {
    auto journal = makeJournal();
    auto built = std::make_shared<RecordingOverlay>("built", journal);
    auto neverBuilt = std::make_shared<RecordingOverlay>("never", journal);
    // `createView` is what subscribes an overlay; it need not be on screen.
    built->createView({0, 0, 375, 812});  // built once, not on screen

    postConnection({{"status", false}});
    // The status must be a Boolean, so a string or a missing key is ignored and only the first
    // post is recorded.
    postConnection({{"status", std::string("up")}});  // no Boolean: ignored
    postConnection({});
    // Deliveries are queued, so the run loop must run before the journal shows them.
    runUntilIdle();
    postConnection({{"status", true}});
    // The overlay is released after the post but before delivery, so the queued update reaches
    // nothing.
    built.reset();  // a released overlay hears nothing, even with a delivery under way
    runUntilIdle();
    EXPECT_EQ(*journal, (std::vector<std::string>{"built createView", "built network down"}));
}

TEST_F(OverlayBaseTest, LayoutNamesDropModuleAndNamespace) {
    // Everything up to the last `.` or `::` is dropped, and an empty remainder gives no name.
    EXPECT_EQ(KavriOverlayView::layoutNameOf("KavriSDKCore.KavriProgressOverlay"), "KavriProgressOverlay");
    EXPECT_EQ(KavriOverlayView::layoutNameOf("kavri::KavriAbortOverlay"), "KavriAbortOverlay");
    EXPECT_EQ(KavriOverlayView::layoutNameOf("Module."), std::nullopt);
    auto journal = makeJournal();
    RecordingOverlay overlay("x", journal);
    // The layout name defaults to the overlay's dynamic type; passing a type picks that type's
    // name.
    EXPECT_EQ(overlay.getXibFile(), "RecordingOverlay");
    EXPECT_EQ(overlay.getXibFile(&typeid(KavriOverlayView)), "KavriOverlayView");
}

TEST_F(OverlayBaseTest, XibLoadingKeepsTheFirstTopLevelView) {
    platform::Object* seenOwner = nullptr;
    // The registered layout yields two top-level views and records the owner it was loaded with.
    platform::Nib::registerNib("RecordingOverlay", [&](platform::Object* owner) {
        seenOwner = owner;
        return std::vector<std::shared_ptr<platform::View>>{
            std::make_shared<platform::View>(platform::Rect{0, 0, 1, 1}), std::make_shared<platform::View>()};
    });
    auto journal = makeJournal();
    auto overlay = std::make_shared<RecordingOverlay>("x", journal);
    overlay->setupFromXibFile();
    ASSERT_TRUE(overlay->view);
    // The first view, 1 wide, is kept; the second is dropped.
    EXPECT_EQ(overlay->view->frame().size.width, 1);
    EXPECT_EQ(seenOwner, overlay.get());
    platform::Nib::unregisterNib("RecordingOverlay");

    // Once the layout is gone, loading clears the view instead of keeping the old one.
    overlay->setupFromXibFile();  // no such layout
    EXPECT_FALSE(overlay->view);
}

TEST_F(OverlayBaseTest, CompositeStacksChildrenInOrderAndTellsThemTogether) {
    auto journal = makeJournal();
    auto first = std::make_shared<RecordingOverlay>("first", journal);
    auto last = std::make_shared<RecordingOverlay>("last", journal);
    auto composite = KavriCompositeOverlayBuilder().add(first).add(last).build();
    auto root = composite->createView({0, 0, 320, 568});
    ASSERT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(root->subviews()[0], first->view);
    // Every child is sized to the composite's frame, and each child's container points back at the
    // composite.
    EXPECT_EQ(root->subviews()[1], last->view);  // the last child lies on top
    EXPECT_EQ(last->view->frame(), (platform::Rect{0, 0, 320, 568}));
    EXPECT_EQ(first->container.lock(), composite);
    auto parent = std::make_shared<platform::View>();
    parent->addSubview(root);
    // `onShow` and `cleanup` reach the children in the order they were added.
    composite->onShow(nullptr);
    composite->cleanup();
    EXPECT_EQ(*journal, (std::vector<std::string>{"first createView", "last createView", "first onShow", "last onShow",
                                                  "first cleanup", "last cleanup"}));
}

TEST_F(OverlayBaseTest, EmptyCompositeIsAClearFullSizeViewAndOnlyAsksToBeRemoved) {
    auto presenter = std::make_shared<RecordingPresenter>();
    auto composite = KavriCompositeOverlayBuilder().build();
    composite->presenter = presenter;
    auto root = composite->createView({0, 0, 375, 667});
    EXPECT_EQ(root->frame(), (platform::Rect{0, 0, 375, 667}));
    EXPECT_EQ(root->backgroundColor(), platform::Color::clear());
    // The empty root resizes with its parent and is transparent, so it covers nothing.
    EXPECT_EQ(root->autoresizingMask, platform::flexibleWidth | platform::flexibleHeight);
    EXPECT_TRUE(root->subviews().empty());
    composite->close();
    EXPECT_EQ(presenter->removed.size(), 1u);
}

TEST_F(OverlayBaseTest, BuilderMakesIndependentComposites) {
    auto journal = makeJournal();
    auto a = std::make_shared<RecordingOverlay>("a", journal);
    auto b = std::make_shared<RecordingOverlay>("b", journal);
    KavriCompositeOverlayBuilder builder;
    builder.add(a);
    // `build` takes a snapshot, so the later `add` of b does not reach the first composite.
    auto one = builder.build();
    builder.add(b);
    auto two = builder.build();
    EXPECT_NE(one, two);
    EXPECT_EQ(one->children(), (std::vector<std::shared_ptr<KavriOverlayView>>{a}));
    EXPECT_EQ(two->children(), (std::vector<std::shared_ptr<KavriOverlayView>>{a, b}));
    one->removeAllOverlays();
    // Replacing the children keeps the new order given.
    one->addOverlays({b, a});
    EXPECT_EQ(one->children(), (std::vector<std::shared_ptr<KavriOverlayView>>{b, a}));
}

}  // namespace
}  // namespace kavri
