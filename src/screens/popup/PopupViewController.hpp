#pragma once

#include <string>

#include "screens/popup/TwoButtonPopupViewController.hpp"

namespace kavri {

/// The abort popup: a question and two buttons. The outlined left button runs the action once
/// the popup has gone, the filled right one only closes the popup. Its layout is
/// "PopupViewController". Main queue only.
class PopupViewController : public TwoButtonPopupViewController {
public:
    static constexpr const char* nibName = "PopupViewController";

    PopupViewController();

    /// Stores the texts; they reach the views when the view loads, so set them before presenting.
    void setTitles(const std::string& mainTitle, const std::string& leftButtonTitle,
                   const std::string& righButttonTitle);

    void onLeftButtonClick() override;
    void onRightButtonClick() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
};

}  // namespace kavri
