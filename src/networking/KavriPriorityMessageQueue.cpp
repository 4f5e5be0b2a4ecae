/*
 * Keeps a first-in, first-out queue of messages and hands them to the display one at a time
 * through notifications. push starts showing messages when the queue is idle. Each
 * processNextMessage notification shows the next message or reports that none is left.
 * isProcessing_ stays true from the first shown message until the display asks for more and the
 * queue is empty, or until a reject or a purge.
 */
#include "networking/KavriPriorityMessageQueue.hpp"

namespace kavri {

KavriPriorityMessageQueue::KavriPriorityMessageQueue(NotificationCenterProtocol* notificationCenter)
    : notificationCenter(notificationCenter) {
    // Without a centre nothing is observed or posted, so pushed messages only accumulate.
    if (notificationCenter == nullptr) return;
    notificationCenter->addObserver(
        this, [this](const platform::Notification&) { handleNextMessage(); }, Notifications::processNextMessage,
        nullptr);
    notificationCenter->addObserver(
        this, [this](const platform::Notification&) { handleRejectAllMessages(); },
        Notifications::rejectAllNextMessages, nullptr);
}

KavriPriorityMessageQueue::~KavriPriorityMessageQueue() {
    if (notificationCenter != nullptr) notificationCenter->removeObserver(this);
}

void KavriPriorityMessageQueue::push(const std::vector<std::shared_ptr<platform::Object>>& messages) {
    messageQueue.insert(messageQueue.end(), messages.begin(), messages.end());
    // While a message is on display, new ones wait for processNextMessage.
    if (isProcessing_) return;
    isProcessing_ = true;
    processQueue();
}

void KavriPriorityMessageQueue::processQueue() {
    if (messageQueue.empty()) {
        isProcessing_ = false;
        return;
    }
    auto message = std::move(messageQueue.front());
    messageQueue.pop_front();
    // Posts and returns at once. isProcessing_ stays true until the display sends
    // processNextMessage.
    if (notificationCenter != nullptr) notificationCenter->post(Notifications::showNewMessageView, message);
}

void KavriPriorityMessageQueue::handleNextMessage() {
    if (!messageQueue.empty()) {
        isProcessing_ = true;
        processQueue();
        return;
    }
    isProcessing_ = false;
    // Only reached when the display asked for more and nothing waits.
    if (notificationCenter != nullptr) notificationCenter->post(Notifications::processMessageFinished, nullptr);
}

void KavriPriorityMessageQueue::handleRejectAllMessages() {
    messageQueue.clear();
    isProcessing_ = false;
}

void KavriPriorityMessageQueue::purgeQueue() {
    isProcessing_ = false;
    messageQueue.clear();
}

}  // namespace kavri
