/*
 * A screen that hosts the identification flow. When its view loads, it embeds its own navigation
 * controller filling the view, places a looping loading animation above the centre, and asks the
 * shared SDK entry to start a session with the token and language, shown on that navigation
 * controller. The entry's callback reaches sessionEnded only while the screen is still alive; it
 * restores the host navigation controller's bar and back-swipe state, which viewWillAppear saved
 * before hiding them, and then tells the delegate. viewWillAppear saves that state only on the
 * first appearance, so later appearances never overwrite the original with the hidden state set
 * here.
 */
#include "kavri/KavriInitialViewController.hpp"

#include "platform/dispatch/MainThread.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/NavigationController.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {
namespace {

// Where the loading animation sits: its centre this far above the screen's middle, and at most
// this large either way.
constexpr double kLoadingAboveCentre = 150;
constexpr double kLoadingMaxSize = 50;

}  // namespace

// Keeps the delegate, token and language for viewDidLoad; the animation view exists from
// construction, so viewDidDisappear can remove it whichever constructor was used.
KavriInitialViewController::KavriInitialViewController(std::string token, std::string preferredLanguage,
                                                       std::shared_ptr<KavriFinishDelegate> delegate)
    : delegate(std::move(delegate)),
      token(std::move(token)),
      preferredLanguage(std::move(preferredLanguage)),
      loading(std::make_shared<platform::AnimationView>()) {}

// Nib-based construction leaves the token, language and delegate empty, so sessionEnded then tells
// no delegate.
KavriInitialViewController::KavriInitialViewController(std::string nibName)
    : ViewController(std::move(nibName)), loading(std::make_shared<platform::AnimationView>()) {}

KavriSDK& KavriInitialViewController::entry() {
    return KavriSDK::shared();
}

void KavriInitialViewController::viewDidLoad() {
    KAVRI_ASSERT_MAIN_THREAD();
    ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());

    // The flow's screens are shown from a navigation controller of this screen's own, so that a
    // host without one still gets a navigation stack.
    auto navigation = std::make_shared<platform::NavigationController>();
    navigation->setNavigationBarHidden(true, false);
    addChild(navigation);
    auto& content = navigation->view();
    content->setFrame(view()->bounds());
    content->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    view()->addSubview(content);
    // didMove completes the child containment begun by addChild, after the child's view is in
    // place.
    navigation->didMove(this);

    content->addSubview(loading);
    loading->translatesAutoresizingMaskIntoConstraints = false;
    platform::LayoutConstraint::activate({
        loading->centerXAnchor().constraint(content->centerXAnchor()),
        loading->centerYAnchor().constraint(content->centerYAnchor(), -kLoadingAboveCentre),
        loading->heightAnchor().constraintLessThanOrEqual(kLoadingMaxSize),
        loading->widthAnchor().constraintLessThanOrEqual(kLoadingMaxSize),
    });
    startLoadingAnimation();

    // Captured weakly so that a session ending after the screen is gone calls nothing; the static
    // cast relies on this object being a KavriInitialViewController.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    entry().start(token, preferredLanguage, navigation,
                  [weakSelf](KavriSDK::IdentResult result, const std::string& message) {
                      auto self = std::static_pointer_cast<KavriInitialViewController>(weakSelf.lock());
                      if (self) self->sessionEnded(result, message);
                  });
}

void KavriInitialViewController::startLoadingAnimation() {
    const auto source = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_loading);
    std::weak_ptr<platform::AnimationView> weakLoading = loading;
    // A bundle or cached animation arrives before this returns, a download later on the main queue.
    LottieAnimationExtension::loadedFrom(
        source.value_or(""), [weakLoading](std::shared_ptr<platform::LottieAnimation> animation) {
            auto view = weakLoading.lock();
            // The view may already be gone by the time a downloaded animation arrives.
            if (!view) return;
            view->setAnimation(std::move(animation));
            LottieAnimationExtension::setFilterColor(*view, KavriStyle::color(KavriStyle::Color::Primary));
            view->backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
            view->play(0, 1, platform::LottieLoopMode::loop);
        });
}

void KavriInitialViewController::sessionEnded(KavriSDK::IdentResult result, const std::string& message) {
    KAVRI_ASSERT_MAIN_THREAD();
    // Nothing saved means the screen never appeared and changed nothing: a host that pushed it
    // while off screen keeps its bar and back-swipe as they are.
    auto* host = navigationController();
    if (host && isHideNavigationBarOriginal) {
        host->setNavigationBarHidden(*isHideNavigationBarOriginal, false);
        // If no gesture state was saved, the back-swipe is turned back on.
        host->interactivePopGestureEnabled = isEnabledInteractivePopGestureRecognizer.value_or(true);
    }
    if (delegate) delegate->finishKavriFlow(result, message);
}

void KavriInitialViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto* host = navigationController();
    if (!isHideNavigationBarOriginal) {
        isHideNavigationBarOriginal = host && host->isNavigationBarHidden();
        isEnabledInteractivePopGestureRecognizer = !host || host->interactivePopGestureEnabled;
    }
    if (host) {
        // Applied on every appearance, after the state is saved, so a host that showed its bar
        // again in the meantime has it hidden once more.
        host->interactivePopGestureEnabled = false;
        host->setNavigationBarHidden(true, false);
    }
}

void KavriInitialViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // The animation is removed once the screen leaves, and nothing adds it back on a later
    // appearance.
    loading->removeFromSuperview();
}

}  // namespace kavri
