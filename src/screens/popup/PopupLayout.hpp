#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewController.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

class KavriGhostButton;
class KavriPrimaryButton;

/// What the flow's popups share: the dimmed full-screen backdrop with a card on it, the row of
/// two buttons, the buttons' titles and the rule that sizes a button for its title.
struct PopupLayout {
    /// Runs `operation` on the controller while it is alive (a layout holds its owner weakly).
    template <typename Owner>
    static std::function<void()> call(Owner& owner, void (Owner::*operation)()) {
        std::weak_ptr<platform::ViewController> weak = owner.weak_from_this();
        return [weak, operation] {
            if (auto self = std::dynamic_pointer_cast<Owner>(weak.lock())) ((*self).*operation)();
        };
    }
    /// The same as a control's action.
    template <typename Owner>
    static platform::Control::Action action(Owner& owner, void (Owner::*operation)()) {
        return [run = call(owner, operation)](platform::Control&) { run(); };
    }

    /// The least height of a popup's buttons, in points.
    static constexpr double minimumButtonHeight = 45;

    /// The parts of a two-button popup's layout, with `message` only when asked for.
    struct TwoButtonCard {
        std::shared_ptr<platform::View> root;
        std::shared_ptr<platform::View> overlayView;
        std::shared_ptr<platform::View> card;
        std::shared_ptr<platform::Label> titleLabel;
        std::shared_ptr<platform::Label> messageLabel;
        std::shared_ptr<platform::View> buttonsView;
        std::shared_ptr<platform::LayoutConstraint> heightOfButtonsConstraint;
        std::shared_ptr<KavriGhostButton> buttonLeft;
        std::shared_ptr<KavriPrimaryButton> buttonRight;
    };

    /// A full-screen root (clear) with the full-screen dimming view in it.
    static std::shared_ptr<platform::View> makeRoot(std::shared_ptr<platform::View>& overlayView);
    /// A card centred on the root, 24 points from the sides, at most 360 points wide.
    static std::shared_ptr<platform::View> makeCard(platform::View& root);
    /// The card of the abort and camera popups: title, optional message and the two buttons
    /// (outlined left, filled right) side by side below them; views are named `prefix`.outlet.
    static TwoButtonCard makeTwoButtonCard(const std::string& prefix, bool withMessage);

    /// The normal-state title of a popup button: the text in the role's colour, regular 14.
    /// Nothing happens without a text.
    static void setButtonTitle(platform::Button& button, const std::optional<std::string>& title,
                               KavriStyle::Color role);
    /// The height the button's normal-state title takes, wrapped at the button's width.
    static double measuredTitleHeight(const platform::Button& button);
    /// The height a button needs for its title: the measured title plus 10, at least 45.
    static double buttonHeightFor(const platform::Button& button);
    /// Gives both buttons of a row the height of the taller title and the row that height.
    static void adjustButtons(KavriGhostButton& left, KavriPrimaryButton& right,
                              platform::LayoutConstraint* heightOfButtons, platform::View* buttonsView);
};

}  // namespace kavri
