#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card of a picture under review: a message, a continue button and, below it, a
/// retake link made of an animated icon and a text. The screens that use the card add their own
/// actions to `continueButton` and `retakeContainerView`.
class KavriPreviewDocMessageBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    // Outlets.
    std::shared_ptr<platform::Label> messageView;
    /// Holds the continue button and the retake link.
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<KavriPrimaryButton> continueButton;
    std::shared_ptr<platform::Label> retakeLableView;
    /// Shows the animation only; taps go to the link around it.
    std::shared_ptr<KavriLottieButton> retakeIconView;
    /// The tappable retake link (icon and text).
    std::shared_ptr<platform::Control> retakeContainerView;

    const std::optional<std::string>& continueButtonTitle() const { return continueButtonTitle_; }
    /// Sets the button's title for the normal, disabled, focused and highlighted states.
    void setContinueButtonTitle(std::optional<std::string> title);
    const std::optional<std::string>& retakeTitle() const { return retakeTitle_; }
    void setRetakeTitle(std::optional<std::string> title);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    const std::optional<std::string>& retakeImageUrl() const { return retakeImageUrl_; }
    /// A bundle animation name or a URL for the retake icon; an empty text loads nothing and none
    /// leaves the icon as it is.
    void setRetakeImageUrl(std::optional<std::string> fileOrUrl);

    void initCommon() override;

private:
    std::optional<std::string> continueButtonTitle_;
    std::optional<std::string> retakeTitle_;
    std::optional<std::string> message_;
    std::optional<std::string> retakeImageUrl_;
};

}  // namespace kavri
