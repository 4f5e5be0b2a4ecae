#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "basics/ServerDelay.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/components/UIPassthroughView.hpp"

namespace kavri {

KavriMessageOverlayV1::KavriMessageOverlayV1(std::shared_ptr<Message> message) : message(std::move(message)) {}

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
    platform::DispatchQueue::main().asyncAfter(ServerDelay::duration(message->displayDuration), [shownIn] {
        // The card may stay on screen over the step that the queue's end starts again: from now
        // on only the card itself takes touches.
        if (auto held = shownIn.lock()) held->letsTouchesThrough = true;
        KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
    });
}

}  // namespace kavri
