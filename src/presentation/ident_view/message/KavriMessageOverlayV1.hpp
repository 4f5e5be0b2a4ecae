#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "presentation/ident_view/message/KavriMessageOverlay.hpp"

namespace kavri {

/// The rounded bottom card of a server feedback message: a warning icon, the title and the
/// description. applyMessage() writes a message into it and records its analytics.
class KavriUserFeedbackView : public platform::View {
public:
    KavriUserFeedbackView();
    std::shared_ptr<platform::ImageView> iconWarning;
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::Label> messageView;
    void applyMessage(const Message& message);
};

/// The feedback message outside the document-capture steps: the bottom card, 20 points in from
/// the sides and 30 points above the safe area, that lets the message queue go on after the
/// message's display duration without any user action.
class KavriMessageOverlayV1 : public KavriOverlayView, public KavriMessageOverylayHandler {
public:
    explicit KavriMessageOverlayV1(std::shared_ptr<Message> message);

    std::shared_ptr<Message> message;
    /// The card of the last showing.
    std::shared_ptr<KavriUserFeedbackView> bottomView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void apply(const std::shared_ptr<Message>& message, const std::shared_ptr<LocalMessage>& localMessage) override;
    /// Shows the message, slides the card up and posts "processNextMessage" after the display
    /// duration.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
};

}  // namespace kavri
