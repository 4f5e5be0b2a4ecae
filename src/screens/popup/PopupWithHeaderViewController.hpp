#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screens/popup/TwoButtonPopupViewController.hpp"

namespace kavri {

/// A popup with a bold header, a message and two buttons: the outlined left button only closes
/// it, the filled right one closes it and runs the action at once, without waiting for the
/// dismissal. Its layout is "PopupWithHeaderViewController". Main queue only.
class PopupWithHeaderViewController : public TwoButtonPopupViewController {
public:
    static constexpr const char* nibName = "PopupWithHeaderViewController";

    PopupWithHeaderViewController();

    // Outlet.
    std::weak_ptr<platform::Label> messageLabel;

    /// Stores the texts; they reach the views when the view loads, so set them before presenting.
    void setTitles(const std::string& mainTitle, const std::string& message, const std::string& leftButtonTitle,
                   const std::string& righButttonTitle);

    void onLeftButtonClick() override;
    void onRightButtonClick() override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::optional<std::string> message;
};

}  // namespace kavri
