/*
 * Builds and drives the header of the security-feature step: a multi-line title over a picture
 * that is either a vector animation from the theme or a bundled GIF. createView() builds the
 * layout, sizes the picture for the screen class and picks, once per view, which kind of picture
 * to use. onShow() hides both pictures and sets the initial title. updateHeaderTitle() and
 * onTrackerResult() then show or stop the chosen animation. The outlets are weak references filled
 * by the layout builder. Animation loads and tracker results reach the header weakly, so a
 * released header is left alone.
 */
#include "screens/ident_view/older/KavriSecurityHeaderInstrucitonOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;

/// The title across the top of a clear screen below the safe area; the picture centred below
/// it, 1.2 times as wide as high (the GIF's shape).
std::vector<std::shared_ptr<platform::View>> buildSecurityHeaderInstrucitonOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto title = place(*root, std::make_shared<platform::Label>());
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::center);
    // Pinned 20 in from both sides of the root, with unlimited lines, so a long hint wraps instead
    // of being cut.
    pinSides(*title, *root, 20);
    auto image = place(*root, std::make_shared<AnimatedImage>());
    image->contentMode = platform::ContentMode::scaleAspectFit;
    // Kept as a separate constraint so createView() can change its constant per screen class; 133
    // is the value for larger screens.
    auto height = image->heightAnchor().constraint(133);
    // The width follows the height at 1.2 times. With the default 133 the picture is 159.6 wide;
    // with the small-screen 80 it is 96.
    platform::LayoutConstraint::activate({title->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 20),
                                          image->topAnchor().constraint(title->bottomAnchor()),
                                          image->centerXAnchor().constraint(root->centerXAnchor()), height,
                                          image->widthAnchor().constraint(image->heightAnchor(), 1.2, 0)});
    // Outlets are filled only when the builder runs for this overlay type; any other owner gets
    // the views without them.
    if (auto* overlay = dynamic_cast<KavriSecurityHeaderInstrucitonOverlay*>(owner)) {
        overlay->titleView = title;
        overlay->imageView = image;
        overlay->imageViewHeightConstraint = height;
    }
    return {root};
}

std::string initialTitle() {
    return KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_securityfeature_v3_header_initial);
}

}  // namespace

KavriSecurityHeaderInstrucitonOverlay::KavriSecurityHeaderInstrucitonOverlay(std::shared_ptr<KavriGifLoader> gifLoader)
    : gifLoader(gifLoader ? std::move(gifLoader) : std::make_shared<KavriGifLoader>()) {}

std::shared_ptr<platform::View> KavriSecurityHeaderInstrucitonOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriSecurityHeaderInstrucitonOverlay",
                                   buildSecurityHeaderInstrucitonOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // Every showing has a root view of its own; the vector animation's view belongs to it.
    lottieImageView = nullptr;
    // Example: a small phone gets 80, so the picture becomes 80 high and 96 wide. Without a height
    // outlet the size stays at the layout's 133.
    if (auto height = imageViewHeightConstraint.lock()) {
        height->setConstant(UIScreenExtension::isSmallPhoneScreen()    ? 80
                            : UIScreenExtension::isMediumPhoneScreen() ? 100
                                                                       : 133);
    }
    const auto source =
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_securityfeature_instruction_animationUrl);
    // An absent or empty URL keeps the GIF. The choice is stored so that showAnimation() and
    // stopAnimation() later act on the same kind of picture.
    isUsingLottieImage = source && !source->empty();
    if (isUsingLottieImage) loadLottieJSONImage(*source);
    return root;
}

void KavriSecurityHeaderInstrucitonOverlay::loadLottieJSONImage(const std::string& jsonUrl) {
    auto image = imageView.lock();
    // Creates the view only once per root view, since createView() resets it. It also needs both
    // the GIF view and the root, which the constraints use; a later call runs only the load below.
    if (!lottieImageView && image && view) {
        lottieImageView = std::make_shared<platform::AnimationView>(image->frame());
        lottieImageView->translatesAutoresizingMaskIntoConstraints = false;
        // Added next to the GIF view and sized like it, so the vector animation takes the GIF's
        // place without moving the rest of the layout.
        if (auto superview = image->superview()) superview->addSubview(lottieImageView);
        std::vector<std::shared_ptr<platform::LayoutConstraint>> constraints = {
            lottieImageView->centerXAnchor().constraint(view->centerXAnchor()),
            lottieImageView->heightAnchor().constraint(image->heightAnchor()),
            lottieImageView->widthAnchor().constraint(image->widthAnchor())};
        // Without a title outlet the animation view gets no top constraint.
        if (auto title = titleView.lock())
            constraints.push_back(lottieImageView->topAnchor().constraint(title->bottomAnchor()));
        platform::LayoutConstraint::activate(constraints);
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The load completes later. The callback holds the header weakly and sets the animation only
    // when the header, its animation view and a loaded animation all exist, so a failed load
    // leaves the view empty.
    LottieAnimationExtension::loadedFrom(jsonUrl, [weakSelf](std::shared_ptr<platform::LottieAnimation> animation) {
        auto self = std::static_pointer_cast<KavriSecurityHeaderInstrucitonOverlay>(weakSelf.lock());
        if (self && self->lottieImageView && animation) self->lottieImageView->setAnimation(std::move(animation));
    });
}

void KavriSecurityHeaderInstrucitonOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // Both pictures start hidden; they appear only once showAnimation() runs from a banner hint or
    // a held-document result.
    if (lottieImageView) lottieImageView->setHidden(true);
    if (auto image = imageView.lock()) image->setHidden(true);
    if (auto title = titleView.lock()) {
        title->setText(initialTitle());
        title->setTextColor(KavriStyle::color(KavriStyle::Color::White));
        title->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 22));
    }
}

void KavriSecurityHeaderInstrucitonOverlay::updateHeaderTitle(const std::optional<std::string>& title,
                                                              bool isShowAnimation) {
    // The label is changed only when the text differs, with an absent title counting as the empty
    // string.
    if (auto label = titleView.lock(); label && label->text() != title.value_or("")) {
        label->setText(title.value_or(""));
    }
    if (isShowAnimation) {
        showAnimation();
    } else if (auto image = imageView.lock()) {
        // Without animation only the GIF view's image is cleared; the vector animation view is not
        // touched here.
        image->setImage(nullptr);
    }
}

void KavriSecurityHeaderInstrucitonOverlay::showAnimation() {
    if (isUsingLottieImage) {
        showJSONAnimation();
    } else {
        showGifAnimation();
    }
}

void KavriSecurityHeaderInstrucitonOverlay::showJSONAnimation() {
    if (!lottieImageView) return;
    if (lottieImageView->isHidden()) lottieImageView->setHidden(false);
    // Play is skipped while the animation is running, so repeated calls from tracker results leave
    // it as it is.
    if (!lottieImageView->isAnimationPlaying()) lottieImageView->play();
}

void KavriSecurityHeaderInstrucitonOverlay::showGifAnimation() {
    auto image = imageView.lock();
    if (!image) return;
    if (image->isHidden()) image->setHidden(false);
    // The completion passed here ignores its value.
    image->startGifAnimaiton(gifLoader, GIF_ASSET, [](int64_t) {});
}

void KavriSecurityHeaderInstrucitonOverlay::stopAnimation() {
    if (isUsingLottieImage) {
        // Pausing leaves the vector animation on its current frame. The GIF branch below runs only
        // when no vector animation is in use.
        if (lottieImageView && lottieImageView->isAnimationPlaying()) lottieImageView->pause();
        return;
    }
    if (auto image = imageView.lock()) image->stopCurrentGifAnimation();
}

void KavriSecurityHeaderInstrucitonOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Only the success flag is captured, so the closure does not keep the tracking result; the
    // views are changed on the main queue.
    platform::DispatchQueue::main().async([weakSelf, held = result->successfull] {
        auto self = std::static_pointer_cast<KavriSecurityHeaderInstrucitonOverlay>(weakSelf.lock());
        if (!self) return;
        if (held) {
            self->showAnimation();
            return;
        }
        self->stopAnimation();
        // A lost document clears the title until updateHeaderTitle() sets a new one.
        if (auto title = self->titleView.lock()) title->setText("");
    });
}

void KavriSecurityHeaderInstrucitonOverlay::cleanup() {
    // The GIF is stopped before the base clean-up runs; the vector animation is not paused here.
    if (auto image = imageView.lock()) image->stopCurrentGifAnimation();
    KavriOverlayView::cleanup();
}

}  // namespace kavri
