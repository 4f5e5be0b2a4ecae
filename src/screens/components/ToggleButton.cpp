/*
 * Composes the button's three state images from tinted icon layers. addIcon only records a layer.
 * setToggleState and setEnabledState each call refreshImages, which builds the disabled, normal
 * and highlighted images through imageForStates. Each bundle image is tinted as a template shape
 * and drawn at its own size, and the tinted results are stacked in order over the button's frame
 * size at the main screen scale.
 */
#include "screens/components/ToggleButton.hpp"

#include "platform/ui/Screen.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/KavriImageDrawing.hpp"

namespace kavri {

ToggleButton::ToggleButton(const platform::Rect& frame) : platform::Button(frame) {}

void ToggleButton::addIcon(const std::string& imageName, const platform::Color& colorOn,
                           const platform::Color& colorOff, const platform::Color& colorDisabled) {
    iconLayers_.push_back({imageName, colorOn, colorOff, colorDisabled});
}

void ToggleButton::setToggleState(bool state) {
    toogleState_ = state;
    refreshImages();
}

void ToggleButton::setEnabledState(bool enabledState) {
    enabledState_ = enabledState;
    refreshImages();
}

void ToggleButton::refreshImages() {
    // The disabled image ignores the pressed flag, and the highlighted image ignores the toggle
    // state, so only the normal image shows on versus off.
    setImage(imageForStates(false, toogleState_, false), platform::stateDisabled);
    setImage(imageForStates(true, toogleState_, false), platform::stateNormal);
    setImage(imageForStates(true, toogleState_, true), platform::stateHighlighted);
}

std::shared_ptr<platform::Image> ToggleButton::imageForStates(bool enabled, bool active, bool pressed) const {
    std::vector<std::shared_ptr<platform::Image>> tinted;
    for (const auto& layer : iconLayers_) {
        auto icon = KavriBundleHelper::shared().image(layer.imageName);
        // A name not found in the bundle is skipped; if no name is found, the result is an image
        // with nothing drawn.
        if (!icon) continue;
        auto shape = icon->withRenderingMode(platform::ImageRenderingMode::alwaysTemplate);
        platform::Color tint = layer.colorDisabled;
        // e.g. colorOn (1, 0.5, 0, 1) gives the pressed tint (0.8, 0.4, 0, 1): each colour channel
        // is scaled by 0.8 and alpha is kept.
        if (enabled && pressed) {
            // Pressed always shows the darkened on-colour, whatever the toggle state.
            tint = {layer.colorOn.red * 0.8, layer.colorOn.green * 0.8, layer.colorOn.blue * 0.8, layer.colorOn.alpha};
        } else if (enabled) {
            tint = active ? layer.colorOn : layer.colorOff;
        }
        const auto size = shape->size();
        // Each icon is tinted at its own size and scale before stacking, so the tint fills only
        // the icon's shape.
        tinted.push_back(KavriImageDrawing::draw(size, shape->scale(), [&](platform::GraphicsContext& context) {
            context.drawImage(*shape, {0, 0, size.width, size.height}, tint);
        }));
    }
    const auto size = frame().size;
    // Every tinted layer is scaled to the button's frame size at the moment of refresh, so an icon
    // of another aspect ratio is stretched to fit.
    return KavriImageDrawing::draw(size, platform::Screen::main().scale(), [&](platform::GraphicsContext& context) {
        for (const auto& image : tinted) context.drawImage(*image, {0, 0, size.width, size.height});
    });
}

}  // namespace kavri
