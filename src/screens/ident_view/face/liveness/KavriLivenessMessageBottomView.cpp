/*
 * Builds and drives the bottom card of the head-turn screens. A layout function is registered
 * under the card's name when this file's statics initialise. It creates the message, the arrow,
 * the stop block and the button area, and hands them to the owning card as outlets. initCommon
 * then styles them and adds the action button, and each setter stores its value and updates the
 * views at once. Animations load asynchronously through one helper, which drops the result if the
 * card, the target view or the animation itself is missing when it arrives.
 */
#include "screens/ident_view/face/liveness/KavriLivenessMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

// Side of the arrow. The stop block is made just as tall, so the arrow and the block share one
// centre line.
constexpr double ARROW_SIZE = 56;
constexpr double STOP_SIGN_SIZE = 34;
// Also the stop label's width, because the label is pinned to both sides of the block.
constexpr double STOP_BLOCK_WIDTH = 64;

/// The message at the top, the arrow centred below it with the stop block beside it, and the
/// button area along the bottom; spare height opens above the button area.
std::vector<std::shared_ptr<platform::View>> buildLivenessMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto message = nib_layout::centredText(*content, 20);
    auto arrow = place(*content, std::make_shared<platform::AnimationView>());
    auto stopBlock = place(*content, std::make_shared<platform::View>());
    auto stopSign = place(*stopBlock, std::make_shared<platform::AnimationView>());
    auto stopLabel = place(*stopBlock, std::make_shared<platform::Label>());
    stopLabel->setTextAlignment(platform::TextAlignment::center);
    stopLabel->setTextColor(platform::Color::whiteColor());
    auto buttonArea = place(*content, std::make_shared<platform::View>());
    nib_layout::pinSides(*buttonArea, *content, 0);
    // A guide: the band from the message to the arrow.
    auto band = place(*content, std::make_shared<platform::View>());
    // The band never draws and never takes touches. It exists only to give the message and the
    // arrow together a single vertical centre.
    band->isUserInteractionEnabled = false;
    band->setHidden(true);
    // Left inactive here. setIsBottomViewHidden turns it on only while the button area is
    // collapsed, and it then centres the band, and with it the message and arrow, in the card.
    auto bandCentred = band->centerYAnchor().constraint(content->centerYAnchor());

    // Active from the start, so the stop block begins on the right. It is kept as an outlet so
    // setLivenessOrientation can turn it off for a left turn.
    auto rightOfArrow = stopBlock->leadingAnchor().constraint(arrow->trailingAnchor(),
                                                              KavriLivenessMessageBottomView::STOP_SIGN_MARGIN);
    // Fixed height is the base's bottom subview height plus the 15-point padding.
    // setIsBottomViewHidden reads this constant as the height to restore.
    auto buttonAreaHeight = buttonArea->heightAnchor().constraint(
        KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT + KavriLivenessMessageBottomView::SUBVIEW_BOTTOM_PADDING);
    // The two greater-than-or-equal constraints let the gap above the message and the gap above
    // the button area stretch. The button area's bottom stays exactly 10 points above the card's
    // bottom.
    platform::LayoutConstraint::activate(
        {message->topAnchor().constraintGreaterThanOrEqual(content->topAnchor(), 20),
         band->topAnchor().constraint(message->topAnchor()),
         band->bottomAnchor().constraint(arrow->bottomAnchor()),
         arrow->topAnchor().constraint(message->bottomAnchor(), 8),
         arrow->widthAnchor().constraint(ARROW_SIZE),
         arrow->heightAnchor().constraint(ARROW_SIZE),
         arrow->centerXAnchor().constraint(content->centerXAnchor()),
         stopBlock->centerYAnchor().constraint(arrow->centerYAnchor()),
         stopBlock->widthAnchor().constraint(STOP_BLOCK_WIDTH),
         stopBlock->heightAnchor().constraint(ARROW_SIZE),
         rightOfArrow,
         stopSign->topAnchor().constraint(stopBlock->topAnchor()),
         stopSign->centerXAnchor().constraint(stopBlock->centerXAnchor()),
         stopSign->widthAnchor().constraint(STOP_SIGN_SIZE),
         stopSign->heightAnchor().constraint(STOP_SIGN_SIZE),
         stopLabel->topAnchor().constraint(stopSign->bottomAnchor(), 2),
         stopLabel->leadingAnchor().constraint(stopBlock->leadingAnchor()),
         stopLabel->trailingAnchor().constraint(stopBlock->trailingAnchor()),
         buttonArea->topAnchor().constraintGreaterThanOrEqual(arrow->bottomAnchor(), 10),
         buttonArea->bottomAnchor().constraint(content->bottomAnchor(), -10),
         buttonAreaHeight});
    // Outlets are filled only when the owner is this card type. Any other owner gets the views
    // without them.
    if (auto* view = dynamic_cast<KavriLivenessMessageBottomView*>(owner)) {
        view->contentView = content;
        view->messageView = message;
        view->bottomView = buttonArea;
        view->arrowAnimationView = arrow;
        view->stopViewContainer = stopBlock;
        view->stopAnimationView = stopSign;
        view->stopLabelView = stopLabel;
        view->rightStopViewContainerConstraint = rightOfArrow;
        view->bottomViewConstraint = buttonAreaHeight;
        view->centredContentConstraint = bandCentred;
    }
    return {content};
}

// The comma expression registers the builder and still yields a bool, so the registration can run
// as a namespace-scope initialiser.
const bool livenessMessageBottomViewRegistered =
    (platform::Nib::registerNib("KavriLivenessMessageBottomView", buildLivenessMessageBottomViewLayout), true);

/// Loads the animation of `key` and hands it to `play` on the main queue, unless `owner` has gone.
void loadAnimation(AssetAnimationKey key, std::weak_ptr<const void> owner,
                   std::weak_ptr<platform::AnimationView> target,
                   std::function<void(platform::AnimationView&, std::shared_ptr<platform::LottieAnimation>)> play) {
    LottieAnimationExtension::loadedFrom(KavriAnimationAssets::asset(key),
                                         [owner = std::move(owner), target = std::move(target), play = std::move(play)](
                                             std::shared_ptr<platform::LottieAnimation> animation) {
                                             // Locking the owner keeps it alive while play runs. A
                                             // null animation, for example from a failed load,
                                             // also returns here without touching the view.
                                             auto alive = owner.lock();
                                             auto view = target.lock();
                                             if (!alive || !view || !animation) return;
                                             play(*view, std::move(animation));
                                         });
}

}  // namespace

void KavriLivenessMessageBottomView::loadLooping(AssetAnimationKey key, std::weak_ptr<const void> owner,
                                                 std::weak_ptr<platform::AnimationView> target) {
    loadAnimation(key, std::move(owner), std::move(target),
                  [](platform::AnimationView& view, std::shared_ptr<platform::LottieAnimation> animation) {
                      view.setAnimation(std::move(animation));
                      view.backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
                      view.play(0, 1, platform::LottieLoopMode::loop);
                  });
}

// shared_from_this only works once the card is already owned by a shared pointer, so this cannot
// be used before that.
std::weak_ptr<KavriLivenessMessageBottomView> KavriLivenessMessageBottomView::weakSelf() {
    return std::static_pointer_cast<KavriLivenessMessageBottomView>(shared_from_this());
}

void KavriLivenessMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    // Small phones get fonts two points smaller: 16 instead of 18 for the message, 12 instead of
    // 14 for the stop label.
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    arrowAnimationView->isUserInteractionEnabled = false;
    arrowAnimationView->setClipsToBounds(true);
    messageView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    messageView->setFont(FontFaces::toFont(FontFace::Regular, small ? 16 : 18));
    stopLabelView->setFont(FontFaces::toFont(FontFace::Regular, small ? 12 : 14));

    actionButton = std::make_shared<KavriPrimaryButton>(platform::Rect{});
    // The button's handler captures only a weak pointer, so the button held by the card does not
    // keep the card alive. A tap after the card is gone does nothing.
    auto self = weakSelf();
    actionButton->addTarget(
        this,
        [self](platform::Control& sender) {
            if (auto card = self.lock()) card->onTappedActionButton(sender);
        },
        platform::touchUpInside);
    // The button takes the base's bottom height inside the button area, with 15-point side
    // margins.
    addViewAtBottom(actionButton, SUBVIEW_BOTTOM_HEIGHT);
}

void KavriLivenessMessageBottomView::onTappedActionButton(platform::Control& sender) {
    // A tap with no handler set is ignored.
    if (onTappedAction) onTappedAction(sender);
}

void KavriLivenessMessageBottomView::addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height) {
    nib_layout::centreInSlot(*bottomView, subView, height, SUBVIEW_BOTTOM_PADDING);
}

void KavriLivenessMessageBottomView::addSquareViewAtBottom(const std::shared_ptr<platform::View>& subView,
                                                           double size) {
    // Turned off so frame-based autoresizing does not add constraints that fight the four below.
    subView->translatesAutoresizingMaskIntoConstraints = false;
    bottomView->addSubview(subView);
    platform::LayoutConstraint::activate({subView->widthAnchor().constraint(size),
                                          subView->heightAnchor().constraint(size),
                                          subView->centerYAnchor().constraint(bottomView->centerYAnchor()),
                                          subView->centerXAnchor().constraint(bottomView->centerXAnchor())});
}

void KavriLivenessMessageBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

void KavriLivenessMessageBottomView::setStopMessage(std::optional<std::string> stopMessage) {
    nib_layout::setText(stopMessage_, std::move(stopMessage), stopLabelView);
}

void KavriLivenessMessageBottomView::setActionMessage(std::optional<std::string> actionMessage) {
    actionMessage_ = std::move(actionMessage);
    // The title is stored even before the button exists, but it reaches a button only if one has
    // been created.
    if (actionButton) actionButton->setTitle(actionMessage_, platform::stateNormal);
}

void KavriLivenessMessageBottomView::setIsBottomViewHidden(bool hidden) {
    isBottomViewHidden_ = hidden;
    // The layout's height is read once, on the first call, before anything sets it to 0; later
    // calls reuse it. Example: a constant of 65.4 is stored as 65, hiding sets 0, and showing sets
    // 65 again, because the int cast drops the fraction.
    if (orignal_bottom_view_height == 0)
        orignal_bottom_view_height = static_cast<int>(bottomViewConstraint->constant());
    bottomView->setHidden(hidden);
    bottomViewConstraint->setConstant(hidden ? 0 : orignal_bottom_view_height);
    bottomViewConstraint->setActive(true);
    // Centring is on while the area is collapsed and off while it shows, so the message and arrow
    // sit mid-card only when there is no button area.
    centredContentConstraint->setActive(hidden);
}

void KavriLivenessMessageBottomView::setStopSignalMode(StopSignalMode mode) {
    // The instruction screen assigns the mode at every displayed frame: restarted each time, the
    // sign would stay at its first frame, where it has not grown yet, and never show.
    const bool replay = !stopSignRequested_ || mode != stopSignalMode_;
    stopSignalMode_ = mode;
    // The block's visibility follows every call, even when the animation is not replayed.
    stopViewContainer->setHidden(mode == StopSignalMode::HIDE);
    // Example: HIDE, then HIDE, then SHOW. The first call plays the sign, the second returns here,
    // and the third plays it again from its start.
    if (!replay) return;
    stopSignRequested_ = true;
    // The card's weak self is the owner, so a load that finishes after the card has gone is
    // dropped.
    loadAnimation(AssetAnimationKey::kavri_platform_liveness_stop_sign_animationUrl, weakSelf(), stopAnimationView,
                  [](platform::AnimationView& view, std::shared_ptr<platform::LottieAnimation> animation) {
                      view.setAnimation(std::move(animation));
                      view.play();
                  });
}

void KavriLivenessMessageBottomView::setLivenessOrientation(LivenessOrientation orientation) {
    livenessOrientation_ = orientation;
    // Made on the first call and left inactive until a LEFT orientation activates it below. It
    // puts the block's trailing edge 10 points before the arrow's leading edge.
    if (!leftStopViewContainerConstraint) {
        leftStopViewContainerConstraint =
            stopViewContainer->trailingAnchor().constraint(arrowAnimationView->leadingAnchor(), -STOP_SIGN_MARGIN);
    }
    if (!rightStopViewContainerConstraint) {
        // Built here only if the layout did not supply it.
        rightStopViewContainerConstraint =
            stopViewContainer->leadingAnchor().constraint(arrowAnimationView->trailingAnchor(), STOP_SIGN_MARGIN);
    }
    // The card has one arrow animation, pointing right; a left turn shows it mirrored.
    setAnimationUrlKey(AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight);
    const bool left = orientation == LivenessOrientation::LEFT;
    arrowAnimationView->setTransform(left ? platform::AffineTransform::mirrored()
                                          : platform::AffineTransform::identity());
    // Deactivate before activating, so the stop block is never tied to both sides.
    (left ? rightStopViewContainerConstraint : leftStopViewContainerConstraint)->setActive(false);
    (left ? leftStopViewContainerConstraint : rightStopViewContainerConstraint)->setActive(true);
}

void KavriLivenessMessageBottomView::setAnimationUrlKey(AssetAnimationKey key) {
    animationUrlKey_ = key;
    // A playing arrow is stopped and cleared only when the key differs from the last one switched
    // to. previousAnimationUrlKey starts as the right arrow, so a right arrow that is already
    // playing keeps running.
    if (arrowAnimationView->isAnimationPlaying() && previousAnimationUrlKey != key) {
        previousAnimationUrlKey = key;
        arrowAnimationView->stop();
        arrowAnimationView->setAnimation(nullptr);
    }
    // Still playing means the requested key is already looping. Otherwise each call asks for a new
    // load, and loadLooping ties that load to this card's lifetime.
    if (arrowAnimationView->isAnimationPlaying()) return;
    loadLooping(key, weakSelf(), arrowAnimationView);
}

}  // namespace kavri
