/*
 * Routes the host app through the framework's screens. beginFlow() keeps the host's controller and
 * goes through consent, intro and identification, each shown only when its feature is on and its
 * maker exists. It then starts the process. proceedTo() pushes onto an existing navigation
 * controller or presents a new one, and tracks the visible screen in activeViewController.
 * finishFlow() empties the shared slot, strips the framework's screens and reports the result once
 * through the entry object. The Environment supplies the makers and starter, so tests can replace
 * what is built.
 */
#include "screens/KavriUIRouter.hpp"

#include <algorithm>
#include <cstdio>

#include "basics/AppLog.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "platform/ui/NavigationController.hpp"
#include "screens/consent/KavriConsentViewController.hpp"
#include "screens/ident_view/KavriViewController.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/intro/KavriIntroViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {

namespace {

// The component tag passed to AppLog for the push and present messages.
constexpr std::string_view kComponent = "KavriUIRouter";

}  // namespace

KavriUIRouter::Environment KavriUIRouter::Environment::library() {
    Environment environment;
    environment.makeConsentScreen = [] {
        auto consent = std::make_shared<KavriConsentViewController>();
        // The screens' callbacks go through shared() rather than a captured router, so a tap after
        // finishFlow() reaches whatever router the slot then holds.
        consent->proceedAfterConsent = [] { KavriUIRouter::shared()->proceedAfterConsent(); };
        return consent;
    };
    environment.makeIntroScreen = [] {
        auto intro = std::make_shared<KavriIntroViewController>();
        intro->proceedAfterIntro = [] { KavriUIRouter::shared()->proceedAfterIntro(); };
        return intro;
    };
    environment.makeIdentificationScreen = [] { return std::make_shared<KavriViewController>(); };
    // dynamic_cast also matches subclasses of these three screen types.
    environment.isFrameworkScreen = [](const platform::ViewController& controller) {
        return dynamic_cast<const KavriViewController*>(&controller) ||
               dynamic_cast<const KavriConsentViewController*>(&controller) ||
               dynamic_cast<const KavriIntroViewController*>(&controller);
    };
    environment.startProcess = [] { KavriIdentOrchestrator::shared().startProcess(); };
    return environment;
}

KavriUIRouter::KavriUIRouter() : KavriUIRouter(Environment::library()) {}

KavriUIRouter::KavriUIRouter(Environment environment) : environment(std::move(environment)) {}

KavriUIRouter::~KavriUIRouter() {
    std::printf("memory deallocated\n");
    std::fflush(stdout);
}

std::shared_ptr<KavriUIRouter> KavriUIRouter::shared() {
    auto& slot = sharedInstance();
    // A slot holding some other kind of router object fails the cast and is replaced by a new
    // KavriUIRouter.
    auto router = std::dynamic_pointer_cast<KavriUIRouter>(slot);
    if (!router) {
        router = std::make_shared<KavriUIRouter>();
        slot = router;
    }
    return router;
}

void KavriUIRouter::destroyShared() {
    // Only the slot lets go; callers that still hold the router keep it alive.
    sharedInstance() = nullptr;
}

void KavriUIRouter::beginFlow(std::shared_ptr<platform::ViewController> fromViewController, const std::string& token) {
    platform::KeyboardManager::shared().setEnabled(true);
    // The host's controller is the first active one, so the first proceedTo() pushes or presents
    // from it.
    activeViewController = fromViewController;
    originalViewController = std::move(fromViewController);
    this->token = token;
    auto& config = entry().config();
    auto consent = config.isEnabled(KavriSDKFeature::CONSENT_SCREEN) && environment.makeConsentScreen
                       ? environment.makeConsentScreen()
                       : nullptr;
    // Skipping consent falls straight through to the intro decision in the same call.
    if (!consent) return proceedAfterConsent();
    proceedTo(consent);
}

void KavriUIRouter::proceedAfterConsent() {
    auto& config = entry().config();
    // The intro is shown only when isEnableIntro() holds and a maker is set; otherwise the flow
    // moves on to identification.
    auto intro = config.isEnableIntro() && environment.makeIntroScreen ? environment.makeIntroScreen() : nullptr;
    if (!intro) return proceedAfterIntro();
    proceedTo(intro);
}

void KavriUIRouter::proceedAfterIntro() {
    // A router without the host's controller shows nothing, so it starts no step loop either: a
    // tap on a screen of the flow that just ended (still closing) reaches a fresh router here.
    if (!originalViewController) return;
    if (environment.makeIdentificationScreen) proceedTo(environment.makeIdentificationScreen());
    // The process starts even when no identification maker is set.
    if (environment.startProcess) environment.startProcess();
}

void KavriUIRouter::proceedTo(const std::shared_ptr<platform::ViewController>& vc) {
    // Without an active controller or a screen, nothing is shown and activeViewController stays as
    // it was.
    if (!activeViewController || !vc) return;
    // typeid on the dereferenced pointer yields the screen's dynamic type for the log line.
    const std::string typeName = KavriOverlayView::className(typeid(*vc));
    // With a navigation controller the screen is pushed with animation. Without one, it is wrapped
    // in a new navigation controller with a hidden bar and presented full screen without
    // animation.
    if (auto* navigation = activeViewController->navigationController()) {
        AppLog::info(kComponent, "Push to " + typeName);
        vc->modalPresentationStyle = platform::ModalPresentationStyle::fullScreen;
        navigation->pushViewController(vc, true);
    } else {
        AppLog::info(kComponent, "Present to " + typeName);
        auto presented = platform::NavigationController::make(vc);
        presented->modalPresentationStyle = platform::ModalPresentationStyle::fullScreen;
        presented->setNavigationBarHidden(true, false);
        activeViewController->present(presented, false);
    }
    activeViewController = vc;
    // Every screen the router shows is forced into the light interface style.
    activeViewController->overrideUserInterfaceStyle = platform::UserInterfaceStyle::light;
}

void KavriUIRouter::finishFlow(KavriSDK::IdentResult identResult, const std::string& message) {
    // Kept alive until the dismissal below has completed, though the slot lets go of it now.
    auto self = shared_from_this();
    // The slot is emptied before any screen is removed, so shared() calls made while dismissing
    // build a new router instead of reaching this one.
    destroyShared();
    auto& entry = this->entry();
    if (!originalViewController) {
        // No screens to take away: the host still hears of the end, once, as a failure, with the
        // failure's text (never the success or cancelled text the end came with).
        if (entry.claimSessionEnd())
            entry.finish(KavriSDK::IdentResult::ERROR, KavriIdentOrchestrator::startFailureText());
        return;
    }
    // The end is claimed now, before the screens go, so that even a report deferred to the
    // dismissal's completion holds the single claim.
    const bool reports = entry.claimSessionEnd();
    if (auto* navigation = originalViewController->navigationController()) {
        auto remaining = navigation->viewControllers();
        // Keeps only the host's own controllers; with no isFrameworkScreen predicate nothing is
        // removed.
        std::erase_if(remaining, [this](const auto& controller) {
            return environment.isFrameworkScreen && environment.isFrameworkScreen(*controller);
        });
        // Replaced without animation, and the result is reported right away.
        navigation->setViewControllers(remaining, false);
        activeViewController = nullptr;
        if (reports) entry.finish(identResult, message);
        return;
    }
    // The completion captures self, so the router outlives the emptied slot until the dismissal
    // ends and the result is reported.
    originalViewController->dismiss(true, [self, reports, identResult, message] {
        self->activeViewController = nullptr;
        if (reports) self->entry().finish(identResult, message);
    });
}

}  // namespace kavri
