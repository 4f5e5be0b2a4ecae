#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/ViewController.hpp"
#include "presentation/components/KavriGhostButton.hpp"
#include "presentation/components/KavriPrimaryButton.hpp"

namespace kavri {

/// The abort popup: a question and two buttons on a card over the dimmed screen below. The
/// outlined left button runs the action (after the popup has gone), the filled right one only
/// closes the popup. Its layout is "PopupViewController". Main queue only.
class PopupViewController : public platform::ViewController {
public:
    static constexpr const char* nibName = "PopupViewController";

    PopupViewController();

    // Outlets.
    std::weak_ptr<platform::LayoutConstraint> heightOfButtonsConstraint;
    std::weak_ptr<platform::View> buttonsView;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<KavriGhostButton> buttonLeft;
    std::weak_ptr<KavriPrimaryButton> buttonRight;

    /// Run by the left button once the popup is dismissed.
    std::function<void()> actionButtonClickHandler;

    /// Stores the texts; they reach the views when the view loads, so set them before presenting.
    void setTitles(const std::string& mainTitle, const std::string& leftButtonTitle,
                   const std::string& righButttonTitle);

    void onLeftButtonClick();
    void onRightButtonClick();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    void adjustLayoutOfButtons();

    std::optional<std::string> mainTitle;
    std::optional<std::string> leftButtonTitle;
    std::optional<std::string> rightButtonTitle;
};

}  // namespace kavri
