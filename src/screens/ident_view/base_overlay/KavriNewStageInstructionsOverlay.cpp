/*
 * Builds a full-screen instruction stage: a title, bold instructions, an illustration and a
 * sub-text in a scroll area above a start button. createView registers the layout once and calls
 * setupFromXibFile; after that call, view and the outlets are expected to be set. It then fills in
 * the texts and either stacks an animation view over the image or gives the image its frames.
 * onShow refreshes the texts and fits the layout to the phone size. It then stores the service,
 * calls its proceed and slides the stage up. Finally it starts the illustration; a Lottie
 * illustration is loaded asynchronously and played when ready. Start taps and connection changes
 * go through InstructionStageStart, using the service kept from onShow.
 */
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"

#include <algorithm>

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_overlay/InstructionStageStart.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/helper/NSLayoutConstraintExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;
using Role = KavriStyle::Color;

/// The texts and the illustration in a scrolling area above the start button. The top container
/// takes 60 % of the area; the illustration below the two lines of text takes half of it.
std::vector<std::shared_ptr<platform::View>> buildNewStageInstructionsOverlayLayout(platform::Object* owner) {
    // The button is pinned 20 points above the safe-area bottom. The scroll area runs from the
    // safe-area top to 10 points above the button.
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(Role::White));
    auto button = place(*root, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriPrimaryButton::defaultHeight);
    auto scroll = place(*root, std::make_shared<platform::ScrollView>());
    auto content = place(*scroll, std::make_shared<platform::View>());
    auto top = place(*content, std::make_shared<platform::View>());
    auto title = place(*top, std::make_shared<platform::Label>());
    auto instructions = place(*top, std::make_shared<platform::Label>());
    auto imageContainer = place(*top, std::make_shared<platform::View>());
    auto image = place(*imageContainer, std::make_shared<AnimatedImage>());
    // The sub-text sits in content below top, 10 points under it, not inside top.
    auto subText = place(*content, std::make_shared<platform::TextView>());

    // Zero lines lets both labels wrap as far as their text needs. Both keep 20 points from top's
    // sides.
    for (auto* label : {title.get(), instructions.get()}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(platform::TextAlignment::center);
        pinSides(*label, *top, 20);
    }
    subText->isEditable = false;
    subText->textAlignment = platform::TextAlignment::center;
    subText->setBackgroundColor(platform::Color::clear());
    image->contentMode = platform::ContentMode::scaleAspectFit;
    // createView saves this value, and layoutForAllPhones restores it for stages that are not
    // GIFs.
    image->setContentCompressionResistancePriority(749, platform::LayoutAxis::vertical);
    pinSides(*button, *root, 20);
    pinSides(*scroll, *root, 0);
    pinSides(*top, *content, 0);
    pinSides(*subText, *content, 20);
    nib_layout::pinEdges(*image, *imageContainer);
    // This constraint is kept so that layoutForAllPhones can change its multiplier. It starts at
    // half of top's height; for example, content 600 high gives top 360 and the image container
    // 180.
    auto imageHeight = imageContainer->heightAnchor().constraint(top->heightAnchor(), 0.5, 0);
    platform::LayoutConstraint::activate(
        {button->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
         button->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor(), -20),
         scroll->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor()),
         scroll->bottomAnchor().constraint(button->topAnchor(), -10),
         content->topAnchor().constraint(scroll->topAnchor()),
         content->leadingAnchor().constraint(scroll->leadingAnchor()),
         content->widthAnchor().constraint(scroll->widthAnchor()),
         content->heightAnchor().constraint(scroll->heightAnchor()), top->topAnchor().constraint(content->topAnchor()),
         top->heightAnchor().constraint(content->heightAnchor(), 0.6, 0),
         title->topAnchor().constraint(top->topAnchor(), 20),
         instructions->topAnchor().constraint(title->bottomAnchor(), 8),
         imageContainer->topAnchor().constraint(instructions->bottomAnchor(), 16),
         imageContainer->centerXAnchor().constraint(top->centerXAnchor()),
         imageContainer->widthAnchor().constraint(top->widthAnchor(), 1, -40), imageHeight,
         subText->topAnchor().constraint(top->bottomAnchor(), 10)});
    // The outlets and the button's action are wired only when the owner is this overlay class.
    if (auto* overlay = dynamic_cast<KavriNewStageInstructionsOverlay*>(owner)) {
        overlay->topContainerview = top;
        overlay->imageContainerView = imageContainer;
        overlay->containerHeighConstraint = imageHeight;
        overlay->titleLabel = title;
        overlay->contentView = content;
        overlay->buttonStart = button;
        overlay->imageView = image;
        overlay->textInstructions = instructions;
        overlay->subTextInstructions = subText;
        overlay->scrollContentView = scroll;
        // The target captures the overlay weakly, so the button does not keep it alive, and a tap
        // after release does nothing.
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        button->addTarget(
            overlay,
            [weakOverlay](platform::Control& sender) {
                if (auto self = std::dynamic_pointer_cast<KavriNewStageInstructionsOverlay>(weakOverlay.lock())) {
                    self->onStart(sender);
                }
            },
            platform::touchUpInside);
    }
    return {root};
}

void setFont(platform::Label& label, FontFace face, double size) {
    label.setFont(FontFaces::toFont(face, size));
}

}  // namespace

// images holds the illustration sources; with isLottieJSon only the first one is used, as the
// animation to load.
KavriNewStageInstructionsOverlay::KavriNewStageInstructionsOverlay(std::vector<std::string> images, std::string title,
                                                                   std::string instructions,
                                                                   std::string subInstructions, std::string action,
                                                                   bool isLottieJSon, bool isGif, bool isAutoImageSize,
                                                                   std::shared_ptr<KavriGifLoader> gifLoader,
                                                                   bool isAnimationLoop)
    : instructions(std::move(instructions)),
      subInstructions(std::move(subInstructions)),
      images(std::move(images)),
      action(std::move(action)),
      title(std::move(title)),
      isGif(isGif),
      isLottieJSon(isLottieJSon),
      isAutoImageSize(isAutoImageSize),
      gifLoader(std::move(gifLoader)),
      isAnimationLoop(isAnimationLoop) {}

std::shared_ptr<platform::View> KavriNewStageInstructionsOverlay::createView(const platform::Rect& frame) {
    // The function-local static registers the builder only on the first createView.
    static const bool registered =
        (platform::Nib::registerNib("KavriNewStageInstructionsOverlay", buildNewStageInstructionsOverlayLayout), true);
    (void)registered;
    setupFromXibFile();
    auto image = imageView.lock();
    // If no view was loaded or the image outlet has expired, the view, possibly null, is returned
    // without texts or illustration.
    if (!view || !image) return view;
    // Saved before layoutForAllPhones can lower it for GIFs, so that stages that are not GIFs get
    // the layout's own value back.
    imageContentCompressionResistancePriority =
        image->contentCompressionResistancePriority(platform::LayoutAxis::vertical);
    view->setFrame(frame);
    view->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;

    const auto headerColor = KavriStyle::color(Role::Primary_Header);
    if (auto label = titleLabel.lock()) {
        label->setText(title);
        label->setTextColor(headerColor);
        // These are the large-screen sizes; on small and medium screens, layoutForAllPhones
        // replaces them at each showing.
        setFont(*label, FontFace::Light, 24);
    }
    if (auto label = textInstructions.lock()) {
        label->setText(instructions);
        label->setTextColor(headerColor);
        setFont(*label, FontFace::Bold, 24);
    }
    if (auto text = subTextInstructions.lock()) {
        text->setText(subInstructions);
        text->sizeToFit();
        // With its own scrolling off, the sub-text does not scroll inside the outer scroll area.
        text->isScrollEnabled = false;
        text->textColor = KavriStyle::color(Role::Text);
        text->font = FontFaces::toFont(FontFace::Light, 18);
    }
    // For a Lottie illustration, an animation view is laid over the image with the same origin and
    // size. Its animation is set only later, by showLottieView, after onShow has loaded it.
    if (isLottieJSon) {
        lottieImageView = std::make_shared<platform::AnimationView>(image->frame());
        lottieImageView->translatesAutoresizingMaskIntoConstraints = false;
        if (auto superview = image->superview()) superview->addSubview(lottieImageView);
        platform::LayoutConstraint::activate({lottieImageView->topAnchor().constraint(image->topAnchor()),
                                              lottieImageView->leftAnchor().constraint(image->leftAnchor()),
                                              lottieImageView->heightAnchor().constraint(image->heightAnchor()),
                                              lottieImageView->widthAnchor().constraint(image->widthAnchor())});
        // Priority 50 on both axes lets the animation view give way to every stronger constraint.
        lottieImageView->setContentCompressionResistancePriority(50, platform::LayoutAxis::horizontal);
        lottieImageView->setContentCompressionResistancePriority(50, platform::LayoutAxis::vertical);
    } else {
        // Otherwise the image itself plays the given frames, or a GIF through gifLoader, with a
        // one-second delay and no reversing.
        image->setImages(images, false, isGif, gifLoader);
        image->autoreverse = false;
        image->delay = 1.0;
    }
    if (auto button = buttonStart.lock()) button->setTitle(action, platform::stateNormal);
    return view;
}

void KavriNewStageInstructionsOverlay::updateTextsForUI() {
    if (auto label = titleLabel.lock()) label->setText(title);
    if (auto label = textInstructions.lock()) label->setText(instructions);
    if (auto text = subTextInstructions.lock()) text->setText(subInstructions);
}

void KavriNewStageInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Texts and layout are settled before the slide. The service is stored before proceed is
    // called, so later start taps use the same service.
    updateTextsForUI();
    layoutForAllPhones();
    calledService = service;
    // A null service is still stored, and only its proceed call is skipped.
    if (service) service->proceed();
    slideUp(nullptr);
    auto image = imageView.lock();
    if (!image) return;
    if (!isLottieJSon) {
        image->animateWithAlphaContent();
        return;
    }
    // The still image is hidden and the animation view takes its place. With no images, nullopt is
    // passed as the source.
    image->setHidden(true);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    LottieAnimationExtension::loadedFrom(
        images.empty() ? std::nullopt : std::optional(images.front()),
        [weakSelf](std::shared_ptr<platform::LottieAnimation> animation) {
            // If the overlay is gone by the time loading finishes, the animation is dropped.
            auto self = std::dynamic_pointer_cast<KavriNewStageInstructionsOverlay>(weakSelf.lock());
            if (self) self->showLottieView(std::move(animation));
        });
}

void KavriNewStageInstructionsOverlay::showLottieView(std::shared_ptr<platform::LottieAnimation> animation) {
    // No animation view exists when createView took the image branch or ended early.
    if (!lottieImageView) return;
    lottieImageView->setAnimation(std::move(animation));
    if (isAnimationLoop) {
        lottieImageView->backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
        // A looping animation plays from its current progress to the end and then repeats. In the
        // background it is paused and restored.
        lottieImageView->play(lottieImageView->currentProgress(), 1, platform::LottieLoopMode::loop);
    } else {
        lottieImageView->play();
    }
}

void KavriNewStageInstructionsOverlay::layoutForAllPhones() {
    if (auto image = imageView.lock()) {
        // GIF stages get 250, so the image gives way vertically; other stages get back the value
        // saved in createView.
        image->setContentCompressionResistancePriority(isGif ? 250 : imageContentCompressionResistancePriority,
                                                       platform::LayoutAxis::vertical);
    }
    auto titleView = titleLabel.lock();
    auto instructionView = textInstructions.lock();
    auto subText = subTextInstructions.lock();
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    // Small screens get 20.01-point fonts, a 14-point sub-text and an image container at 0.2 of
    // top. Medium screens get 22, 16 and 0.25. Other screens skip this branch.
    if (small || UIScreenExtension::isMediumPhoneScreen()) {
        if (titleView) setFont(*titleView, FontFace::Light, small ? 20.01 : 22);
        if (instructionView) setFont(*instructionView, FontFace::Bold, small ? 20.01 : 22);
        if (subText) subText->font = FontFaces::toFont(FontFace::Light, small ? 14 : 16);
        if (containerHeighConstraint)
            NSLayoutConstraintExtension::setMultiplier(small ? 0.2 : 0.25, containerHeighConstraint);
    }
    if (subText) subText->sizeToFit();
    // Laying out now makes the frames read below current.
    if (view) view->layoutIfNeeded();
    // Auto-sizing needs the flag, the sub-text and the height constraint; without any of them the
    // sizes above are final.
    if (!isAutoImageSize || !subText || !containerHeighConstraint) return;

    auto scroll = scrollContentView.lock();
    auto container = imageContainerView.lock();
    auto top = topContainerview.lock();
    // A top height of zero would make the division below meaningless.
    if (!scroll || !container || !top || top->frame().height() <= 0) return;
    // free is the blank space under the sub-text: the scroll height, minus the sub-text's bottom,
    // minus a 20-point margin.
    const double free = scroll->frame().height() - (subText->frame().minY() + subText->frame().height()) - 20;
    if (free <= 0) return;
    // The container may grow by that space, but no higher than its width times the image's
    // height-per-width ratio. For example, scroll 600 and sub-text bottom 500 give free 80. With
    // the container 150 by 300 and a ratio of 0.75, available is 230, the cap is 225, and the
    // height is 225.
    const double available = free + container->frame().height();
    const double height = std::min(available, container->frame().width() * ratioOfHeightPerWidthOfImage());
    // The multiplier is taken relative to top's height, less 0.05. With top 360, 225 / 360 − 0.05
    // gives 0.575.
    NSLayoutConstraintExtension::setMultiplier(height / top->frame().height() - 0.05, containerHeighConstraint);
    view->layoutIfNeeded();
}

void KavriNewStageInstructionsOverlay::onNetworkStatusChanged(bool status) {
    // The button is enabled at full alpha while connected, and disabled at 0.3 otherwise.
    InstructionStageStart::followConnection(buttonStart.lock(), status);
}

void KavriNewStageInstructionsOverlay::onStart(platform::Control&) {
    proceed();
}

void KavriNewStageInstructionsOverlay::proceed() {
    // Uses the service stored by the last onShow. Before any onShow it is null, which is not a
    // connected instruction service, so the button is disabled and the no-connection popup
    // appears.
    InstructionStageStart::proceed(*this, calledService, buttonStart.lock());
}

}  // namespace kavri
