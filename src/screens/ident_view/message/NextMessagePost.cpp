/*
 * Posts processNextMessage after a delay, but only while the session serial read when it was armed
 * is still current.
 */
#include "screens/ident_view/message/NextMessagePost.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri {

// A null reader falls back to the shared broker's session serial.
NextMessagePost::NextMessagePost(std::function<uint64_t()> sessionSerial)
    : sessionSerial(sessionSerial ? std::move(sessionSerial)
                                  : [] { return KavriServiceBroker::shared().sessionSerial(); }) {}

void NextMessagePost::arm(platform::Duration delay, std::function<void()> whenDue) const {
    platform::DispatchQueue::main().asyncAfter(
        delay, [serial = sessionSerial, armedIn = sessionSerial(), whenDue = std::move(whenDue)] {
            if (whenDue) whenDue();
            // whenDue has already run; only the post is skipped, e.g. armed in serial 4 and due in
            // serial 5.
            if (serial() != armedIn) return;
            KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
        });
}

}  // namespace kavri
