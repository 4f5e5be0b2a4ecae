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

/// A popup with a bold header, a message and two buttons on a card over the dimmed screen
/// below: the outlined left button only closes it, the filled right one closes it and runs the
/// action at once, without waiting for the dismissal. Its layout is
/// "PopupWithHeaderViewController". Main queue only.
class PopupWithHeaderViewController : public platform::ViewController {
public:
    static constexpr const char* nibName = "PopupWithHeaderViewController";

    PopupWithHeaderViewController();

    // Outlets.
    std::weak_ptr<platform::Label> messageLabel;
    std::weak_ptr<platform::LayoutConstraint> heightOfButtonsConstraint;
    std::weak_ptr<platform::View> buttonsView;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<KavriGhostButton> buttonLeft;
    std::weak_ptr<KavriPrimaryButton> buttonRight;

    /// Run by the right button.
    std::function<void()> actionButtonClickHandler;

    /// Stores the texts; they reach the views when the view loads, so set them before presenting.
    void setTitles(const std::string& mainTitle, const std::string& message, const std::string& leftButtonTitle,
                   const std::string& righButttonTitle);

    void onLeftButtonClick();
    void onRightButtonClick();

    void loadView() override;
    void viewDidLoad() override;

private:
    void adjustLayoutOfButtons();

    std::optional<std::string> mainTitle;
    std::optional<std::string> leftButtonTitle;
    std::optional<std::string> rightButtonTitle;
    std::optional<std::string> message;
};

}  // namespace kavri
