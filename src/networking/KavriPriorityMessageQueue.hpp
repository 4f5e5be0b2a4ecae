#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "basics/KavriNotificationCenter.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// Hands the feedback and confirmation messages of server replies to the display one at a time,
/// first in, first out. Posts `showNewMessageView` with each message and `processMessageFinished`
/// when the display asks for the next one and none waits; hears `processNextMessage` and
/// `rejectAllNextMessages`. Holds no lock: every call reaches it on the main queue.
class KavriPriorityMessageQueue {
public:
    /// Registers for `processNextMessage` and `rejectAllNextMessages` when a centre is given.
    explicit KavriPriorityMessageQueue(NotificationCenterProtocol* notificationCenter);
    ~KavriPriorityMessageQueue();
    KavriPriorityMessageQueue(const KavriPriorityMessageQueue&) = delete;
    KavriPriorityMessageQueue& operator=(const KavriPriorityMessageQueue&) = delete;

    /// Appends the messages and, when idle, shows the first.
    void push(const std::vector<std::shared_ptr<platform::Object>>& messages);
    void push(const std::shared_ptr<platform::Object>& message) { push(std::vector{message}); }
    /// Shows the next message, or posts `processMessageFinished` when none waits.
    void handleNextMessage();
    /// Drops every waiting message; posts nothing.
    void handleRejectAllMessages();
    /// Stops processing and drops every waiting message; posts nothing.
    void purgeQueue();

    bool isProcessing() const { return isProcessing_; }
    bool isEmpty() const { return messageQueue.empty(); }
    size_t count() const { return messageQueue.size(); }

private:
    void processQueue();

    std::deque<std::shared_ptr<platform::Object>> messageQueue;
    NotificationCenterProtocol* notificationCenter;
    bool isProcessing_ = false;
};

}  // namespace kavri
