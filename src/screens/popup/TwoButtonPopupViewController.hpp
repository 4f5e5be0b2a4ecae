#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/popup/PopupLayout.hpp"
#include "theme/KavriFontAssets.hpp"

namespace kavri {

/// What the two-button popups share: a title and two buttons side by side (outlined left,
/// filled right) on a card over the dimmed screen below, with one height for both buttons that
/// grows with the taller title. Subclasses decide what the buttons do. Main queue only.
class TwoButtonPopupViewController : public platform::ViewController {
public:
    // Outlets.
    std::weak_ptr<platform::LayoutConstraint> heightOfButtonsConstraint;
    std::weak_ptr<platform::View> buttonsView;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<KavriGhostButton> buttonLeft;
    std::weak_ptr<KavriPrimaryButton> buttonRight;

    /// The popup's action; which button runs it, and when, is the subclass's.
    std::function<void()> actionButtonClickHandler;

    virtual void onLeftButtonClick() = 0;
    virtual void onRightButtonClick() = 0;

    /// Connects the outlets and the buttons' actions to the parts of a layout.
    void connect(const PopupLayout::TwoButtonCard& parts);

protected:
    explicit TwoButtonPopupViewController(std::string nibName) : platform::ViewController(std::move(nibName)) {}

    /// Styles the title (in `titleFace`, 20.01 points), the buttons' titles and the dimming, then
    /// sizes the buttons.
    void styleCard(FontFace titleFace);

    std::optional<std::string> mainTitle;
    std::optional<std::string> leftButtonTitle;
    std::optional<std::string> rightButtonTitle;

private:
    void adjustLayoutOfButtons();
};

}  // namespace kavri
