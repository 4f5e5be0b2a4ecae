/*
 * Builds and runs the earlier head-turn overlay on top of the face-mask overlay. createView
 * registers a layout that adds a header, a stack of two arrows across the oval's middle and an
 * activity indicator to the base's oval and card. It then leaves only the arrow for the configured
 * side visible, as stored animation documents when both exist and as styled images otherwise.
 * onShow clears any earlier observation, subscribes to the step service and to message-view
 * changes, and only then calls the base. cleanup and the destructor undo both subscriptions
 * through one helper.
 */
#include "screens/ident_view/face/older/KavriLivenessFaceMaskOverlay.hpp"

#include "basics/AppLog.hpp"
#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

// Side of each arrow in points, also used as the stack's height, so the stack is exactly one arrow
// tall.
constexpr double arrowSide = 44;

/// The face mask's oval and card, a header across the top of the safe area, an arrow on either
/// side of the oval at its middle (in a stack across the screen) and an indicator in the oval.
std::vector<std::shared_ptr<platform::View>> buildLivenessFaceMaskOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto oval = KavriFaceMaskOverlay::addOvalAndCard(*root, owner);
    auto header = nib_layout::centredText(*root, 20);
    auto stack = place(*root, std::make_shared<platform::StackView>());
    // With two arranged views, equal spacing puts them at the stack's ends, 4 points in from the
    // screen edges.
    stack->distribution = platform::StackDistribution::equalSpacing;
    stack->alignment = platform::StackAlignment::center;
    stack->isUserInteractionEnabled = false;
    auto left = std::make_shared<platform::ImageView>();
    auto right = std::make_shared<platform::ImageView>();
    for (const auto& arrow : {left, right}) {
        arrow->contentMode = platform::ContentMode::scaleAspectFit;
        // The size constraints set here stay in force once the arrows are arranged in the stack.
        arrow->translatesAutoresizingMaskIntoConstraints = false;
        platform::LayoutConstraint::activate(
            {arrow->widthAnchor().constraint(arrowSide), arrow->heightAnchor().constraint(arrowSide)});
        stack->addArrangedSubview(arrow);
    }
    auto indicator = place(*root, std::make_shared<platform::ActivityIndicatorView>());
    platform::LayoutConstraint::activate({header->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 20),
                                          stack->leadingAnchor().constraint(root->leadingAnchor(), 4),
                                          stack->trailingAnchor().constraint(root->trailingAnchor(), -4),
                                          stack->centerYAnchor().constraint(oval->centerYAnchor()),
                                          stack->heightAnchor().constraint(arrowSide),
                                          indicator->centerXAnchor().constraint(oval->centerXAnchor()),
                                          indicator->centerYAnchor().constraint(oval->centerYAnchor())});
    // Outlets are filled only when the owner is this overlay type. The weak outlets rely on the
    // returned root tree to keep the views alive.
    if (auto* overlay = dynamic_cast<KavriLivenessFaceMaskOverlay*>(owner)) {
        overlay->headerTitleView = header;
        overlay->stackImageView = stack;
        overlay->arrowLeft = left;
        overlay->arrowRight = right;
        overlay->indicatorView = indicator;
    }
    return {root};
}

std::optional<std::string> storedDocument(AssetAnimationKey key) {
    auto document = KavriAnimationAssets::asset(key);
    // An absent asset or an empty document both count as not stored, which sends createView to the
    // image fallback.
    if (!document || document->empty()) return std::nullopt;
    return document;
}

}  // namespace

KavriLivenessFaceMaskOverlay::KavriLivenessFaceMaskOverlay(bool isLeft, std::string image,
                                                           std::optional<std::string> headerTitle,
                                                           std::string instructions, bool isSuccess, bool shouldAnimate)
    : KavriFaceMaskOverlay(std::move(image), std::move(instructions), isSuccess, shouldAnimate),
      isLeft(isLeft),
      headerTitle(std::move(headerTitle)) {}

KavriLivenessFaceMaskOverlay::~KavriLivenessFaceMaskOverlay() {
    stopObserving();
}

std::shared_ptr<platform::View> KavriLivenessFaceMaskOverlay::createView(const platform::Rect& frame) {
    // The layout is registered on every call, before the base creates the view.
    OverlayLayouts::registerLayout("KavriLivenessFaceMaskOverlay", buildLivenessFaceMaskOverlayLayout);
    auto root = KavriFaceMaskOverlay::createView(frame);
    auto left = arrowLeft.lock();
    auto right = arrowRight.lock();
    // Without the root or either arrow, the view comes back as the base built it, with neither
    // arrow's alpha set.
    if (!root || !left || !right) return root;
    // Only one arrow is visible at a time: isLeft gives the left arrow 1 and the right 0;
    // otherwise the left gets 0 and the right 1.
    const double leftAlpha = isLeft ? 1 : 0;
    const auto tint = KavriStyle::color(KavriStyle::Color::Primary_Illustrations);
    const auto leftDocument = storedDocument(AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowLeft);
    const auto rightDocument = storedDocument(AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight);
    // Animations are used only when both documents exist. With one missing, both sides use images,
    // so the two arrows never mix styles.
    if (leftDocument && rightDocument) {
        left->setAlpha(0);
        right->setAlpha(0);
        arrowLottieLeft = UIViewExtension::showNewLottieViewAt(left, *leftDocument, false, tint, nullptr);
        arrowLottieRight = UIViewExtension::showNewLottieViewAt(right, *rightDocument, false, tint, nullptr);
        arrowLottieLeft->setAlpha(leftAlpha);
        arrowLottieRight->setAlpha(1 - leftAlpha);
    } else {
        // Earlier animation views are dropped, so both members are empty whenever the images are
        // shown.
        arrowLottieLeft.reset();
        arrowLottieRight.reset();
        UIImageViewExtension::loadStyledImage(*right, "KAVRI_Liveness_Right", KavriStyle::Color::Primary_Illustrations);
        UIImageViewExtension::loadStyledImage(*left, "KAVRI_Liveness_Left", KavriStyle::Color::Primary_Illustrations);
        left->setAlpha(leftAlpha);
        right->setAlpha(1 - leftAlpha);
    }
    if (auto indicator = indicatorView.lock()) indicator->setHidden(true);
    return root;
}

void KavriLivenessFaceMaskOverlay::onShow(const std::shared_ptr<KavriServiceBase>& shownFor) {
    // A second show first drops the previous subscriptions, so the overlay never follows two
    // services or registers itself twice.
    stopObserving();
    service = shownFor;
    // Without a service the indicator is set up as for INITIAL, which starts it animating.
    updateIndicator(shownFor ? shownFor->getOwnState() : ServiceState::INITIAL);
    if (auto header = headerTitleView.lock()) {
        // The header is emptied whatever headerTitle holds.
        header->setText("");
        header->setTextColor(KavriStyle::color(KavriStyle::Color::White));
        header->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 22));
    }
    serviceObserver = std::make_shared<LivenessServiceObserver>(
        std::static_pointer_cast<KavriLivenessFaceMaskOverlay>(shared_from_this()));
    if (shownFor) shownFor->addObserver(serviceObserver);
    // The message callback holds only a weak pointer, so it does not keep the overlay alive and
    // does nothing once the overlay has gone.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    BottomCardLayout::observeMessageViews(this, [weakSelf](bool hidden) {
        auto self = std::static_pointer_cast<KavriLivenessFaceMaskOverlay>(weakSelf.lock());
        if (!self) return;
        // With true the instruction card is hidden, through showNewMessageView; with false it is
        // shown again, through hideMessageView.
        if (hidden) {
            self->showNewMessageView();
        } else {
            self->hideMessageView();
        }
    });
    KavriFaceMaskOverlay::onShow(shownFor);
}

void KavriLivenessFaceMaskOverlay::updateIndicator(ServiceState serviceState) {
    auto indicator = indicatorView.lock();
    if (!indicator) return;
    // Stopped for STOPPED and PREPARE_FOR_RUNNING, and animating for every other state.
    if (serviceState == ServiceState::STOPPED || serviceState == ServiceState::PREPARE_FOR_RUNNING) {
        indicator->stopAnimating();
    } else {
        indicator->startAnimating();
    }
    // Hidden in every state, so the animation never shows on screen.
    indicator->setHidden(true);
}

void KavriLivenessFaceMaskOverlay::showNewMessageView() {
    AppLog::printLine("KavriLivenessFaceMaskOverlay:showNewMessageView");
    if (auto card = instructionsView.lock()) card->setHidden(true);
}

void KavriLivenessFaceMaskOverlay::hideMessageView() {
    AppLog::printLine("KavriLivenessFaceMaskOverlay:hideMessageView");
    if (auto card = instructionsView.lock()) card->setHidden(false);
}

void KavriLivenessFaceMaskOverlay::cleanup() {
    stopObserving();
    KavriFaceMaskOverlay::cleanup();
}

// Can run any number of times: after the first run serviceObserver is empty and the removal is
// skipped. If the service has already gone, only the local observer is released.
void KavriLivenessFaceMaskOverlay::stopObserving() {
    BottomCardLayout::stopObserving(this);
    auto followed = service.lock();
    if (followed && serviceObserver) followed->removeObserver(serviceObserver.get());
    serviceObserver.reset();
}

}  // namespace kavri
