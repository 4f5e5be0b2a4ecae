#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "basics/ServerDelay.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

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
    platform::DispatchQueue::main().asyncAfter(ServerDelay::duration(message->displayDuration), [] {
        KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
    });
}

}  // namespace kavri
