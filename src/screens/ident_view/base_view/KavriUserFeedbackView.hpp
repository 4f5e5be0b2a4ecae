#pragma once

#include <memory>

#include "networking/websockets/data/Message.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The rounded bottom card of a server feedback message: a warning icon (animated when a
/// warning animation is configured), the title and the description. applyMessage() writes a
/// message into it and records its analytics.
class KavriUserFeedbackView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    // Outlets.
    std::shared_ptr<platform::ImageView> iconWarning;
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::Label> messageView;
    /// The animated warning icon over iconWarning, when one is configured.
    std::shared_ptr<platform::AnimationView> lottieIconWarning;

    /// 0: the overlay's own minimum height is the only one this card has.
    int minHeight() const override;
    void initCommon() override;

    /// Shows the message's server texts, trimmed. With both texts it records "User Feedback
    /// started*" and "UserFeedback*"; with only one, that one goes into the message label and
    /// nothing is recorded.
    void applyMessage(const Message& message);
};

}  // namespace kavri
