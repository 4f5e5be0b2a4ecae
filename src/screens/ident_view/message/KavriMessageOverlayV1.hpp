#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriUserFeedbackOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "screens/ident_view/message/NextMessagePost.hpp"

namespace kavri {

/// The feedback message outside the document-capture steps: the feedback card at the bottom of
/// the screen, that lets the message queue go on after the message's display duration without
/// any user action.
class KavriMessageOverlayV1 : public KavriUserFeedbackOverlay, public KavriMessageOverylayHandler {
public:
    explicit KavriMessageOverlayV1(std::shared_ptr<Message> message,
                                   NextMessagePost nextMessagePost = NextMessagePost());

    std::shared_ptr<Message> message;

    void apply(const std::shared_ptr<Message>& message, const std::shared_ptr<LocalMessage>& localMessage) override;
    /// Shows the message, slides the card up and posts "processNextMessage" after the display
    /// duration. Until then the whole screen takes no touch but the card's; afterwards the
    /// screen outside the card lets touches through again, since the card stays until the
    /// presenter hides or replaces it.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

private:
    NextMessagePost nextMessagePost;
};

}  // namespace kavri
