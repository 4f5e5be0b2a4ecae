#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"

namespace kavri {

/// The title-and-message card with a primary button in its slot; the holder hears the button
/// through onTappedAction.
class KavriPrimaryActionTitleMessageBottomView : public KavriTitleMessageBottomView {
public:
    using KavriTitleMessageBottomView::KavriTitleMessageBottomView;

    std::shared_ptr<KavriPrimaryButton> actionButton;
    std::function<void(platform::Control& sender)> onTappedAction;

    const std::optional<std::string>& actionMessage() const { return actionMessage_; }
    /// Sets the button's title for the normal state.
    void setActionMessage(std::optional<std::string> actionMessage);

    void onTappedActionButton(platform::Control& sender);

    void initCommon() override;
    std::optional<std::string> getXibFile() const override { return "KavriTitleMessageBottomView"; }

private:
    std::optional<std::string> actionMessage_;
};

}  // namespace kavri
