#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card with a message and a continue button below it.
class KavriMessageButtonBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::Label> messageView;
    std::shared_ptr<KavriPrimaryButton> continueButton;

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    const std::optional<std::string>& continueButtonTitle() const { return continueButtonTitle_; }
    /// Sets the button's title for the normal, disabled, focused and highlighted states.
    void setContinueButtonTitle(std::optional<std::string> title);

    void initCommon() override;

private:
    std::optional<std::string> message_;
    std::optional<std::string> continueButtonTitle_;
};

}  // namespace kavri
