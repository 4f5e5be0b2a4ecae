/*
 * Builds the older stage-instructions card in code and fills it in createView from the texts and
 * images given to the constructor. onShow keeps the step service, asks it to proceed, slides the
 * root view up and starts the images. The start button and connection changes go to
 * InstructionStageStart along with the kept service and the button.
 */
#include "screens/ident_view/base_overlay/KavriStageInstructionsOverlay.hpp"

#include "screens/ident_view/base_overlay/InstructionStageStart.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;
using Role = KavriStyle::Color;

/// A card over a dimmed screen: the title, the images and the instruction text from the top, the
/// start button at the card's bottom.
std::vector<std::shared_ptr<platform::View>> buildStageInstructionsOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    // Half-transparent black dims the screen around the card, which createView later colours.
    root->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
    auto card = place(*root, std::make_shared<platform::View>());
    auto title = nib_layout::centredText(*card, 20);
    title->setFont(platform::Font::systemFont(22));
    auto image = place(*card, std::make_shared<AnimatedImage>());
    image->contentMode = platform::ContentMode::scaleAspectFit;
    auto text = place(*card, std::make_shared<platform::TextView>());
    text->isEditable = false;
    text->textAlignment = platform::TextAlignment::center;
    text->setBackgroundColor(platform::Color::clear());
    text->font = platform::Font::systemFont(16);
    auto button = place(*card, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriPrimaryButton::defaultHeight);
    button->accessibilityIdentifier = "KavriStageInstructionsOverlay.buttonStart";
    // The card is inset 16 from the root's sides and 16 inside the safe area; the text and button
    // sit 20 inside the card.
    nib_layout::pinSides(*card, *root, 16);
    nib_layout::pinSides(*text, *card, 20);
    nib_layout::pinSides(*button, *card, 20);
    const auto& safe = root->safeAreaLayoutGuide();
    // The image is square and 60% of the card's width: on a 343-wide card that is 205.8 points a
    // side.
    platform::LayoutConstraint::activate(
        {card->topAnchor().constraint(safe.topAnchor(), 16), card->bottomAnchor().constraint(safe.bottomAnchor(), -16),
         title->topAnchor().constraint(card->topAnchor(), 24), image->topAnchor().constraint(title->bottomAnchor(), 16),
         image->centerXAnchor().constraint(card->centerXAnchor()),
         image->widthAnchor().constraint(card->widthAnchor(), 0.6, 0),
         image->heightAnchor().constraint(image->widthAnchor()),
         text->topAnchor().constraint(image->bottomAnchor(), 16),
         button->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
         button->bottomAnchor().constraint(card->bottomAnchor(), -20)});
    // The outlets are filled and the button wired only for a KavriStageInstructionsOverlay owner.
    if (auto* overlay = dynamic_cast<KavriStageInstructionsOverlay*>(owner)) {
        overlay->titleLabel = title;
        overlay->contentView = card;
        overlay->buttonStart = button;
        overlay->imageView = image;
        overlay->textInstructions = text;
        OverlayLayouts::connect(*button, *overlay, &KavriStageInstructionsOverlay::onStart);
    }
    return {root};
}

}  // namespace

KavriStageInstructionsOverlay::KavriStageInstructionsOverlay(std::vector<std::string> images, std::string title,
                                                             std::string instructions, std::string action)
    : instructions(std::move(instructions)),
      images(std::move(images)),
      action(std::move(action)),
      title(std::move(title)) {}

std::shared_ptr<platform::View> KavriStageInstructionsOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriStageInstructionsOverlay", buildStageInstructionsOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // Without a root nothing is filled and null is returned.
    if (!root) return root;
    if (auto card = contentView.lock()) {
        card->setBackgroundColor(UIColorExtension::fromHex(BACKGROUND_COLOR));
        card->layer()->cornerRadius = 8;
    }
    if (auto label = titleLabel.lock()) {
        label->setText(title);
        label->setTextColor(KavriStyle::color(Role::Primary_Header));
        // Keeps the layout's point size (22) and changes only the face.
        label->setFont(FontFaces::toFont(FontFace::Regular, label->font().pointSize));
    }
    if (auto text = textInstructions.lock()) {
        text->setText(instructions);
        text->font = FontFaces::toFont(FontFace::Regular, text->font.pointSize);
        // Sized to its text with scrolling off, so the text view shows the full instructions
        // rather than scrolling.
        text->sizeToFit();
        text->isScrollEnabled = false;
        text->textColor = KavriStyle::color(Role::Text);
    }
    if (auto image = imageView.lock()) {
        image->setImages(images, false, false, nullptr);
        // An empty image list is still passed to setImages; the view is then tinted Secondary.
        if (images.empty()) image->setTintColor(KavriStyle::color(Role::Secondary));
    }
    if (auto button = buttonStart.lock()) button->setTitle(action, platform::stateNormal);
    return root;
}

void KavriStageInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Unlike the newer stage, the texts and the layout stay as createView made them.
    calledService = service;
    if (service) service->proceed();
    slideUp(nullptr);
    if (auto image = imageView.lock()) image->animate();
}

void KavriStageInstructionsOverlay::onNetworkStatusChanged(bool status) {
    // The outlet is weak and may be gone; the result is passed as it is, possibly null.
    InstructionStageStart::followConnection(buttonStart.lock(), status);
}

// The sender is ignored; every press goes through proceed().
void KavriStageInstructionsOverlay::onStart(platform::Object*) {
    proceed();
}

void KavriStageInstructionsOverlay::proceed() {
    InstructionStageStart::proceed(*this, calledService, buttonStart.lock());
}

}  // namespace kavri
