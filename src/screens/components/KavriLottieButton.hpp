#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimatedButton.hpp"

namespace kavri {

/// A button drawn entirely by one animation document holding every look as a top-level layer
/// ("normalState", "highlightedState", "disabledState") and a press animation between the
/// markers "touchDownStart", "touchDownEnd", "touchUpEnd" and "touchUpCancel". The layer of the
/// current state shows alone; the highlighted layer is tinted in the pressed-button colour.
/// The look arrives with the animation, at once or later; until then the button is an
/// invisible control that already takes touches. Main queue only.
class KavriLottieButton : public platform::AnimatedButton {
public:
    static constexpr const char* defaultHighlightedPath = "highlightedState.**.Fill 1.Color";

    using platform::AnimatedButton::AnimatedButton;

    /// A new button laid over the placeholder (same frame, pinned to its top, left, height and
    /// width, added to its superview above it), or `reusedButton` where it stands.
    static std::shared_ptr<KavriLottieButton> createAtView(const std::shared_ptr<platform::View>& view,
                                                           const std::string& fileOrUrl,
                                                           std::shared_ptr<KavriLottieButton> reusedButton,
                                                           const std::optional<std::string>& highlightedPath);
    /// A two-state switch: selected (on) shows the normal look, not selected the disabled look.
    static std::shared_ptr<KavriLottieButton> createSwitchButtonAtView(const std::shared_ptr<platform::View>& view,
                                                                       const std::string& fileOrUrl);
    /// A button the caller places.
    static std::shared_ptr<KavriLottieButton> createNewButton(const std::string& fileOrUrl);
    /// Loads an animation into this button.
    void setFileUrl(const std::string& fileOrUrl);

    /// Shows only the layer named for the current state, or every layer when none is named.
    void updateForState() override;

private:
    enum class Kind { ordinary, switchButton };
    static std::shared_ptr<KavriLottieButton> placedOver(const std::shared_ptr<platform::View>& view);
    void load(const std::string& fileOrUrl, Kind kind, std::optional<std::string> highlightedPath);
    void applyAnimation(std::shared_ptr<platform::LottieAnimation> animation, Kind kind,
                        const std::optional<std::string>& highlightedPath);
};

}  // namespace kavri
