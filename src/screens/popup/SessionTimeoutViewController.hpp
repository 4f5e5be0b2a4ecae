#pragma once

#include <memory>

#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/popup/AbortAction.hpp"

namespace kavri {

/// Tells the user that the session ran out while the application was away; its one OK button
/// closes it and aborts the session without a reason and without the REST cancel call, so the
/// popup cannot be left without ending the session. Its layout is "SessionTimeoutViewController".
/// Main queue only.
class SessionTimeoutViewController : public platform::ViewController {
public:
    static constexpr const char* nibName = "SessionTimeoutViewController";

    explicit SessionTimeoutViewController(AbortAction abort = sessionAbort());

    // Outlets.
    std::weak_ptr<platform::View> containerView;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<KavriPrimaryButton> okButton;

    void didTapOkButton();

    void loadView() override;
    void viewDidLoad() override;

private:
    AbortAction abort_;
};

}  // namespace kavri
