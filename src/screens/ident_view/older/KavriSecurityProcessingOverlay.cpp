/*
 * Shows the analysis screen of the security-feature step and closes it once the service reports a
 * final state. createView() builds the layout, styles the texts, sets up the loading animation,
 * prepares the check mark hidden and bumps a showing counter. onShow() registers an observer on
 * the service it is shown for; the observer holds the screen weakly. That observer forwards each
 * state to apply() on the main queue, which swaps the loading animation for the check mark on
 * SUCCESS and then closes, either after a delay or at once. Each delayed close carries the counter
 * of its showing, and cleanup() also bumps the counter, which cancels any pending close.
 */
#include "screens/ident_view/older/KavriSecurityProcessingOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriSecurityService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using nib_layout::pinSides;
using nib_layout::place;

// The loading animation and the check mark share one 117 by 117 square, so one replaces the other
// in the same place.
constexpr double pictureSide = 117;

/// On a white screen: the title and the body text in the upper part, the loading animation and
/// the check mark in the same place below them.
std::vector<std::shared_ptr<platform::View>> buildSecurityProcessingOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto title = nib_layout::centredText(*root, 20);
    auto body = place(*root, std::make_shared<platform::TextView>());
    // Not editable and not scrolling, so the text view grows with its text; its height is at least
    // 40.
    body->isEditable = false;
    body->isScrollEnabled = false;
    body->textAlignment = platform::TextAlignment::center;
    body->setBackgroundColor(platform::Color::clear());
    pinSides(*body, *root, 20);
    auto progress = place(*root, std::make_shared<AnimatedImage>());
    auto check = place(*root, std::make_shared<platform::ImageView>());
    check->setImage(KavriBundleHelper::shared().image("KAVRI_Confirmation"));
    // Both pictures get the same constraints, which stacks them 40 below the body text.
    for (platform::View* picture :
         {static_cast<platform::View*>(progress.get()), static_cast<platform::View*>(check.get())}) {
        picture->contentMode = platform::ContentMode::scaleAspectFit;
        platform::LayoutConstraint::activate({picture->centerXAnchor().constraint(root->centerXAnchor()),
                                              picture->topAnchor().constraint(body->bottomAnchor(), 40),
                                              picture->widthAnchor().constraint(pictureSide),
                                              picture->heightAnchor().constraint(pictureSide)});
    }
    // The title sits 60 below the safe area and the body text 16 below the title.
    platform::LayoutConstraint::activate({title->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 60),
                                          body->topAnchor().constraint(title->bottomAnchor(), 16),
                                          body->heightAnchor().constraintGreaterThanOrEqual(40)});
    if (auto* overlay = dynamic_cast<KavriSecurityProcessingOverlay*>(owner)) {
        overlay->titleLabel = title;
        overlay->textView = body;
        overlay->imageProgress = progress;
        overlay->checkmark = check;
    }
    return {root};
}

}  // namespace

void KavriSecurityProcessingOverlay::ServiceObserver::update(const ServiceState& key) {
    // May be called off the main queue. The state is copied into the closure, and both the
    // observer and the screen are checked again on the main queue, so a state that arrives after
    // either is gone is dropped.
    platform::DispatchQueue::main().async([weakSelf = weak_from_this(), key] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto screen = self->overlay.lock()) screen->apply(key);
    });
}

KavriSecurityProcessingOverlay::KavriSecurityProcessingOverlay(std::shared_ptr<KavriSecurityService> securityService)
    : securityService(std::move(securityService)) {}

KavriSecurityProcessingOverlay::~KavriSecurityProcessingOverlay() {
    // Unregisters the observer of a showing that was never cleaned up, so the service is not left
    // with this screen's observer.
    if (service && serviceObserver) service->removeObserver(serviceObserver.get());
}

std::shared_ptr<platform::View> KavriSecurityProcessingOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriSecurityProcessingOverlay", buildSecurityProcessingOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // A new view starts a new showing. A delayed close from an earlier showing then sees a
    // different count and does nothing.
    ++showing;
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    const auto& texts = KavriTextService::shared();
    if (auto title = titleLabel.lock()) {
        title->setText(texts.text(Keys::kavri_platform_securityfeature_analysis_header));
        title->setTextColor(KavriStyle::color(KavriStyle::Color::Primary_Header));
        title->setFont(FontFaces::toFont(FontFace::Regular, small ? 24 : 26));
    }
    if (auto body = textView.lock()) {
        body->setText(texts.text(Keys::kavri_platform_securityfeature_analysis_bodytext));
        body->textColor = KavriStyle::color(KavriStyle::Color::Text);
        body->font = FontFaces::toFont(FontFace::Light, small ? 16 : 18);
    }

    const auto loading = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_loading);
    const bool jsonLoading = loading && !loading->empty();
    // The view returned by setupLoadingView() is kept as the vector progress view only when the
    // theme gives a loading animation. Otherwise the animated image alone shows the loading state.
    auto progressView = setupLoadingView(imageProgress.lock(), jsonLoading);
    lottieProgressView = jsonLoading ? progressView : nullptr;

    const auto checkSource =
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark);
    isUsingJsonCheckMark = checkSource && !checkSource->empty();
    // Reset for every view, so a check mark from an earlier root view is never reused.
    lottieCheckMarkView = nullptr;
    auto still = checkmark.lock();
    if (isUsingJsonCheckMark && still) {
        // The vector check mark is placed where the still one is, labelled for accessibility, and
        // hidden until SUCCESS.
        lottieCheckMarkView = UIViewExtension::showNewLottieViewAt(still, *checkSource, false, std::nullopt, nullptr);
        lottieCheckMarkView->isAccessibilityElement = true;
        lottieCheckMarkView->accessibilityLabel = texts.text(Keys::kavri_platform_tick_success);
        lottieCheckMarkView->setHidden(true);
    }
    // The still check mark starts hidden in both cases; showCheckmark() later makes one of the two
    // visible.
    if (still) still->setHidden(true);
    return root;
}

void KavriSecurityProcessingOverlay::onShow(const std::shared_ptr<KavriServiceBase>& shownFor) {
    // Unregisters the observer of an earlier showing that had no clean-up before a new observer is
    // made, so the old service's states stop reaching this screen.
    stopObserving();
    serviceObserver =
        std::make_shared<ServiceObserver>(std::static_pointer_cast<KavriSecurityProcessingOverlay>(shared_from_this()));
    service = shownFor;
    // Without a service nothing is observed and no countdown close is scheduled.
    if (!service) return;
    service->addObserver(serviceObserver);
    // Shown while the countdown still runs, the screen closes after 2.0 s even if no final state
    // arrives.
    if (securityService && securityService->isCountdownActive()) closeAfter(COUNTDOWN_CLOSE_SECONDS);
}

void KavriSecurityProcessingOverlay::cleanup() {
    stopObserving();
    // Bumping the counter cancels a pending delayed close of the showing being cleaned up.
    ++showing;
    KavriOverlayView::cleanup();
}

void KavriSecurityProcessingOverlay::stopObserving() {
    if (service && serviceObserver) service->removeObserver(serviceObserver);
    service = nullptr;
    serviceObserver = nullptr;
}

void KavriSecurityProcessingOverlay::showCheckmark() {
    auto still = checkmark.lock();
    // Shows one of the two check marks: the vector one when the theme has it, otherwise the still
    // image.
    if (isUsingJsonCheckMark) {
        if (lottieCheckMarkView) lottieCheckMarkView->setHidden(false);
        if (still) still->setHidden(true);
        return;
    }
    if (lottieCheckMarkView) lottieCheckMarkView->setHidden(true);
    if (still) still->setHidden(false);
}

void KavriSecurityProcessingOverlay::apply(ServiceState state) {
    // Only final states act; any other state leaves the loading animation running.
    if (state != ServiceState::SUCCESS && state != ServiceState::FAILURE) return;
    if (auto progress = imageProgress.lock()) progress->setHidden(true);
    if (lottieProgressView) lottieProgressView->setHidden(true);
    if (state == ServiceState::SUCCESS) {
        showCheckmark();
        // Example: with the default CHECKMARK_DISPLAY_TIME of 1.0 the check mark stays one second,
        // unless a clean-up or a new view changes the counter first.
        closeAfter(CHECKMARK_DISPLAY_TIME);
        return;
    }
    // On FAILURE no check mark is shown and the screen closes at once.
    if (lottieCheckMarkView) lottieCheckMarkView->setHidden(true);
    if (auto still = checkmark.lock()) still->setHidden(true);
    close();
}

void KavriSecurityProcessingOverlay::closeAfter(double seconds) {
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Trace: createView() moves the counter to 1 and closeAfter() captures 1. cleanup() then moves
    // it to 2, so the block compares 2 with 1 and skips close().
    platform::DispatchQueue::main().asyncAfter(platform::seconds(seconds), [weakSelf, showingThen = showing] {
        auto self = std::static_pointer_cast<KavriSecurityProcessingOverlay>(weakSelf.lock());
        if (self && self->showing == showingThen) self->close();
    });
}

}  // namespace kavri
