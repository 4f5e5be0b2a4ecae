/*
 * Builds buttons whose looks come from a loaded animation. The factory methods create or reuse a
 * button, optionally lay it over a placeholder view, and call load. load asks
 * LottieAnimationExtension for the animation and, once it arrives, runs applyAnimation if the
 * button still exists. applyAnimation installs the animation, tints the highlighted layer, sets
 * the press play ranges and maps layer names to control states. updateForState then hides every
 * layer except the one mapped to the current state.
 */
#include "screens/components/KavriLottieButton.hpp"

#include "platform/ui/LayoutConstraint.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

std::shared_ptr<KavriLottieButton> KavriLottieButton::placedOver(const std::shared_ptr<platform::View>& view) {
    auto button = std::make_shared<KavriLottieButton>();
    // Clipping is off so the animation can draw past the button's bounds. The frame is copied so
    // the button starts where the placeholder is, and without a superview the button is not
    // inserted anywhere.
    button->setClipsToBounds(false);
    button->setFrame(view->frame());
    if (auto superview = view->superview()) superview->insertSubviewAbove(button, view);
    button->translatesAutoresizingMaskIntoConstraints = false;
    platform::LayoutConstraint::activate({button->topAnchor().constraint(view->topAnchor()),
                                          button->leftAnchor().constraint(view->leftAnchor()),
                                          button->heightAnchor().constraint(view->heightAnchor()),
                                          button->widthAnchor().constraint(view->widthAnchor())});
    return button;
}

std::shared_ptr<KavriLottieButton> KavriLottieButton::createAtView(const std::shared_ptr<platform::View>& view,
                                                                   const std::string& fileOrUrl,
                                                                   std::shared_ptr<KavriLottieButton> reusedButton,
                                                                   const std::optional<std::string>& highlightedPath) {
    // A reused button keeps its place, and view is not used for it.
    auto button = reusedButton ? std::move(reusedButton) : placedOver(view);
    button->load(fileOrUrl, Kind::ordinary, highlightedPath);
    button->isAccessibilityElement = true;
    return button;
}

std::shared_ptr<KavriLottieButton> KavriLottieButton::createSwitchButtonAtView(
    const std::shared_ptr<platform::View>& view, const std::string& fileOrUrl) {
    // A null view gives a button that is not placed anywhere.
    auto button = view ? placedOver(view) : std::make_shared<KavriLottieButton>();
    button->load(fileOrUrl, Kind::switchButton, std::nullopt);
    button->isAccessibilityElement = true;
    return button;
}

std::shared_ptr<KavriLottieButton> KavriLottieButton::createNewButton(const std::string& fileOrUrl) {
    auto button = std::make_shared<KavriLottieButton>();
    button->load(fileOrUrl, Kind::ordinary, std::nullopt);
    return button;
}

void KavriLottieButton::setFileUrl(const std::string& fileOrUrl) {
    load(fileOrUrl, Kind::ordinary, std::nullopt);
}

void KavriLottieButton::load(const std::string& fileOrUrl, Kind kind, std::optional<std::string> highlightedPath) {
    // Holding the button weakly lets it go away before the load finishes, in which case the
    // callback does nothing. The weak pointer has the base View type, hence the cast back.
    std::weak_ptr<View> weak = weak_from_this();
    LottieAnimationExtension::loadedFrom(
        fileOrUrl, [weak, kind, highlightedPath](std::shared_ptr<platform::LottieAnimation> animation) {
            if (auto button = std::static_pointer_cast<KavriLottieButton>(weak.lock())) {
                button->applyAnimation(std::move(animation), kind, highlightedPath);
            }
        });
}

void KavriLottieButton::applyAnimation(std::shared_ptr<platform::LottieAnimation> animation, Kind kind,
                                       const std::optional<std::string>& highlightedPath) {
    setAnimation(std::move(animation));
    // The pressed colour is read now: a later theme change does not re-tint a loaded button.
    LottieAnimationExtension::setFilterColor(*animationView(),
                                             KavriStyle::color(KavriStyle::Color::Primary_Button_Pressed),
                                             highlightedPath.value_or(defaultHighlightedPath));
    // On touch down the animation plays from touchDownStart to touchDownEnd. Releasing outside
    // continues to touchUpCancel, and releasing inside continues to touchUpEnd.
    setPlayRange("touchDownStart", "touchDownEnd", platform::touchDown);
    setPlayRange("touchDownEnd", "touchUpCancel", platform::touchUpOutside);
    setPlayRange("touchDownEnd", "touchUpEnd", platform::touchUpInside);
    const auto assign = [this](const char* layer, uint8_t state) {
        setLayer(layer, state);
        updateForState();
    };
    // Each assignment is followed by updateForState so the visible layer matches the mappings made
    // so far. In the switch, the normal (off) state shows the disabledState layer and the selected
    // state shows the normalState layer.
    if (kind == Kind::ordinary) {
        assign("disabledState", platform::stateDisabled);
        assign("normalState", platform::stateNormal);
        assign("highlightedState", platform::stateHighlighted);
    } else {
        assign("disabledState", platform::stateNormal);
        assign("highlightedState", platform::stateHighlighted);
        assign("normalState", platform::stateSelected);
    }
}

void KavriLottieButton::updateForState() {
    // The button's own copy: other views may show the same cached animation.
    auto* current = animationView()->ownedAnimation();
    if (!current) return;
    auto shown = layerName(state());
    // Example: in the normal state of an ordinary button, shown is "normalState", so disabledState
    // and highlightedState are hidden. When the state has no name, shown is empty and every layer
    // is unhidden.
    for (const auto& name : current->layerNames()) current->setLayerHidden(name, shown && name != *shown);
}

}  // namespace kavri
