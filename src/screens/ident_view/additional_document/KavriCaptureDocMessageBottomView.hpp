#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card of the additional document's capture screen: a message and, centred below it,
/// the animated capture button. The screen adds its own action to `captureButton`.
class KavriCaptureDocMessageBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    /// Part of the capture label's key: found in the label, the server has no text for it.
    static constexpr const char* captureKey = "_label_capture";
    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::Label> messageView;
    /// Holds the capture button.
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<KavriLottieButton> captureButton;

    const std::optional<std::string>& message() const { return message_; }
    /// Shows the message; none clears the label.
    void setMessage(std::optional<std::string> message);
    const std::optional<std::string>& captureImageUrl() const { return captureImageUrl_; }
    /// A bundle animation name or a URL the capture button loads its look from; none leaves the
    /// button as it is.
    void setCaptureImageUrl(std::optional<std::string> fileOrUrl);

    /// Message colour and face; the capture button's accessibility label ("Capture" while the
    /// server has no text for it).
    void initCommon() override;

private:
    std::optional<std::string> message_;
    std::optional<std::string> captureImageUrl_;
};

}  // namespace kavri
