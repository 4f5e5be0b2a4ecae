#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/data/Message.hpp"
#include "platform/ui/Image.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/message/NextMessagePost.hpp"

namespace kavri {

/// The captured and the ideal card image, with their captions, that accompany a feedback
/// message in a document-capture step.
class LocalMessage {
public:
    LocalMessage(std::optional<std::string> capturedCaption, std::shared_ptr<platform::Image> capturedImage,
                 std::optional<std::string> idealCaption, std::shared_ptr<platform::Image> idealImage)
        : capturedImage(std::move(capturedImage)),
          capturedCaption(std::move(capturedCaption)),
          idealImage(std::move(idealImage)),
          idealCaption(std::move(idealCaption)) {}
    std::shared_ptr<platform::Image> capturedImage;
    std::optional<std::string> capturedCaption;
    std::shared_ptr<platform::Image> idealImage;
    std::optional<std::string> idealCaption;
};

/// The child of the message overlay that shows the message.
class KavriMessageOverylayHandler {
public:
    virtual ~KavriMessageOverylayHandler() = default;
    virtual void apply(const std::shared_ptr<Message>& message, const std::shared_ptr<LocalMessage>& localMessage) = 0;
};

/// The server feedback-message layer: one child chosen anew for every message from the session
/// state. In a document-capture step it is the user-feedback sheet, which the user closes; in
/// every other step a bottom card that lets the message queue go on after the message's display
/// duration. One instance serves the whole session; it is never a token of the presenter's queue.
class KavriMessageOverlay : public KavriCompositeOverlay {
public:
    /// `sessionState` reads the current session state and `sessionSerial` the session serial
    /// that the children's delayed posts belong to (the shared broker's by default).
    explicit KavriMessageOverlay(std::function<SessionState()> sessionState = nullptr,
                                 std::function<uint64_t()> sessionSerial = nullptr);

    /// The message to show; set by the presenter before each onShow.
    std::shared_ptr<Message> message;
    /// The current child, as the receiver of the message.
    std::shared_ptr<KavriMessageOverylayHandler> messageHandler;

    /// Builds the child for the current session state and returns the container view.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    /// The child for the current session state; it becomes the message handler.
    std::shared_ptr<KavriOverlayView> createMessageOverlay();

    /// The ideal card image of a document-capture state ("img_card_front_side" or
    /// "img_card_back_side"); none for any other state.
    static std::optional<std::string> idealImageName(SessionState state);

private:
    std::shared_ptr<LocalMessage> buildLocalMessage() const;
    std::function<SessionState()> sessionState;
    NextMessagePost nextMessagePost;
};

}  // namespace kavri
