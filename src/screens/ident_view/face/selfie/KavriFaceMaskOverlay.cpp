/*
 * Lays out the face oval and the instruction card below it and styles them for either the scanning
 * look or the success look. addOvalAndCard builds the layout and connects the outlets. createView
 * loads it, then sets the oval's tint and the card's text and state. onShow slides the screen up
 * once and starts the card's scanning sweep only in the highlighted state; cleanup stops that
 * sweep.
 */
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;
using State = KavriNewUserInstructionsView::UserInstructionState;

// The oval's design: 839 x 1023 points on a screen 1125 points wide.
constexpr double ovalWidthPerScreenWidth = 839.0 / 1125.0;
// The oval keeps its design proportion: on a 375-point-wide screen it is about 279.7 wide (375 ×
// 839/1125) and about 341 high (× 1023/839).
constexpr double ovalHeightPerWidth = 1023.0 / 839.0;
/// Vertical room the card keeps around its text: 12 above, then 10, the 4-point bar and 12 below.
constexpr double cardPaddingAroundText = 38;

// Gap from the root's top to the oval: 60 on small screens, 70 on medium, 90 otherwise.
double ovalTop() {
    return UIScreenExtension::isSmallPhoneScreen() ? 60 : UIScreenExtension::isMediumPhoneScreen() ? 70 : 90;
}

std::vector<std::shared_ptr<platform::View>> buildFaceMaskOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    KavriFaceMaskOverlay::addOvalAndCard(*root, owner);
    return {root};
}

}  // namespace

/// The oval image where the face masks put their hole, and the card 20 points below it, 20 in
/// from the sides (never closer than 20 to the safe area's bottom).
std::shared_ptr<platform::ImageView> KavriFaceMaskOverlay::addOvalAndCard(platform::View& root,
                                                                          platform::Object* owner) {
    auto oval = place(root, std::make_shared<platform::ImageView>());
    oval->contentMode = platform::ContentMode::scaleToFill;
    auto card = place(root, KavriNewUserInstructionsView::make());
    // Card leading and trailing edges are 20 points in from the root.
    pinSides(*card, root, 20);
    // With a 90-point top and a 341-point oval, the card starts at 451; its height is the text's
    // height plus 38, and the less-or-equal bottom constraint keeps it at least 20 above the safe
    // area.
    platform::LayoutConstraint::activate(
        {oval->centerXAnchor().constraint(root.centerXAnchor()),
         oval->topAnchor().constraint(root.topAnchor(), ovalTop()),
         oval->widthAnchor().constraint(root.widthAnchor(), ovalWidthPerScreenWidth, 0),
         oval->heightAnchor().constraint(oval->widthAnchor(), ovalHeightPerWidth, 0),
         card->topAnchor().constraint(oval->bottomAnchor(), 20),
         card->bottomAnchor().constraintLessThanOrEqual(root.safeAreaLayoutGuide().bottomAnchor(), -20),
         card->heightAnchor().constraint(card->centerText->heightAnchor(), 1, cardPaddingAroundText)});
    // When the owner is another kind of object, the layout is still built but no outlets are set.
    if (auto* overlay = dynamic_cast<KavriFaceMaskOverlay*>(owner)) {
        overlay->imageView = oval;
        overlay->instructionsView = card;
    }
    return oval;
}

KavriFaceMaskOverlay::KavriFaceMaskOverlay(std::string image, std::string instructions, bool isSuccess,
                                           bool shouldAnimate)
    : image(std::move(image)),
      instructions(std::move(instructions)),
      isSuccess(isSuccess),
      shouldAnimate(shouldAnimate) {}

std::shared_ptr<platform::View> KavriFaceMaskOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriFaceMaskOverlay", buildFaceMaskOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    // The root is cleared so the camera picture beneath shows around the oval.
    root->setBackgroundColor(platform::Color::clear());
    auto oval = imageView.lock();
    auto card = instructionsView.lock();
    if (oval)
        UIImageViewExtension::loadStyledImage(
            *oval, image, isSuccess ? KavriStyle::Color::Confirmation : KavriStyle::Color::Outline_Frames);
    if (card) {
        // Success places the instructions in the fourth text slot with the success state;
        // otherwise they go in the second slot with the highlighted state, which onShow uses to
        // start scanning.
        if (isSuccess) {
            card->applyText("", "", "", instructions, std::nullopt);
            card->setState(State::success);
        } else {
            card->applyText("", instructions, "", "", std::nullopt);
            card->setState(State::highlighted);
        }
    }
    return root;
}

void KavriFaceMaskOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // isAnimated is never reset, so the slide-up happens once per overlay, not once per showing.
    if (shouldAnimate && !isAnimated) {
        isAnimated = true;
        slideUp();
    }
    auto card = instructionsView.lock();
    if (card && card->state() == State::highlighted) card->startScanning();
}

void KavriFaceMaskOverlay::cleanup() {
    if (auto card = instructionsView.lock()) card->stopScanning();
    KavriOverlayView::cleanup();
}

}  // namespace kavri
