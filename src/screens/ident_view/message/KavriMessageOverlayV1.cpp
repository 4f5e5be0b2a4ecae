#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"

#include "basics/ServerDelay.hpp"
#include "screens/components/UIPassthroughView.hpp"

namespace kavri {

KavriMessageOverlayV1::KavriMessageOverlayV1(std::shared_ptr<Message> message, NextMessagePost nextMessagePost)
    : message(std::move(message)), nextMessagePost(std::move(nextMessagePost)) {}

void KavriMessageOverlayV1::apply(const std::shared_ptr<Message>& newMessage, const std::shared_ptr<LocalMessage>&) {
    if (!newMessage) return;
    message = newMessage;
    if (bottomView) bottomView->applyMessage(*message);
}

void KavriMessageOverlayV1::onShow(const std::shared_ptr<KavriServiceBase>&) {
    if (message && bottomView) bottomView->applyMessage(*message);
    if (view) slideUp();
    if (!message) return;
    // The presenter halted the steps for the message: until its time is up, the step screen
    // below takes no touch (it would send a request in a halted step).
    auto root = std::dynamic_pointer_cast<UIPassthroughView>(view);
    if (root) root->letsTouchesThrough = false;
    std::weak_ptr<UIPassthroughView> shownIn = root;
    nextMessagePost.arm(ServerDelay::duration(message->displayDuration), [shownIn] {
        // The card may stay on screen over the step that the queue's end starts again: from now
        // on only the card itself takes touches.
        if (auto held = shownIn.lock()) held->letsTouchesThrough = true;
    });
}

}  // namespace kavri
