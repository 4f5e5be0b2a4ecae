/*
 * Checks that `KavriPriorityMessageQueue` shows pushed messages one at a time through the shared
 * notification center. The fixture records every show and finished notification in `posted`, and
 * the tests drive the queue by posting next, reject and purge requests. Observers are added in
 * `SetUp` and removed in `TearDown`, so no test sees another test's notifications.
 */
#include <gtest/gtest.h>

#include "networking/KavriPriorityMessageQueue.hpp"

namespace kavri {
namespace {

// This wraps a string so it can travel as a notification's object.
struct Text final : platform::Object {
    explicit Text(std::string text) : text(std::move(text)) {}
    std::string text;
};

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& center = KavriNotificationCenter::shared();
        center.addObserver(
            this,
            [this](const platform::Notification& n) {
                // The cast assumes every shown object is a `Text`; the tests push nothing else.
                posted.push_back("show " + std::dynamic_pointer_cast<Text>(n.object)->text);
            },
            Notifications::showNewMessageView, nullptr);
        center.addObserver(
            this, [this](const platform::Notification&) { posted.push_back("finished"); },
            Notifications::processMessageFinished, nullptr);
    }
    // Removing the observers here stops later tests from writing into this fixture's `posted`
    // after it is destroyed.
    void TearDown() override { KavriNotificationCenter::shared().removeObserver(this); }

    static std::shared_ptr<platform::Object> text(const std::string& value) { return std::make_shared<Text>(value); }
    static void post(const platform::NotificationName& name) { KavriNotificationCenter::shared().post(name, nullptr); }

    // The queue is a member built with the fixture, so it listens to the center before `SetUp`
    // adds the recording observers.
    KavriPriorityMessageQueue queue{&KavriNotificationCenter::shared()};
    std::vector<std::string> posted;
};

TEST_F(MessageQueueTest, ShowsMessagesOneAtATimeInPushOrder) {
    queue.push({text("feedback 1"), text("feedback 2")});
    queue.push({text("confirm")});
    // Only the first push shows a message at once. The other three messages wait, and `count`
    // reports the two still waiting after the first one is taken.
    EXPECT_EQ(posted, std::vector<std::string>{"show feedback 1"});
    EXPECT_TRUE(queue.isProcessing());
    EXPECT_EQ(queue.count(), 2u);
    post(Notifications::processNextMessage);
    post(Notifications::processNextMessage);
    post(Notifications::processNextMessage);
    // After the last message, the next request posts "finished" instead of a show, and the queue
    // turns idle.
    EXPECT_EQ(posted, (std::vector<std::string>{"show feedback 1", "show feedback 2", "show confirm", "finished"}));
    EXPECT_FALSE(queue.isProcessing());
}

TEST_F(MessageQueueTest, NextMessageWhileIdlePostsFinished) {
    post(Notifications::processNextMessage);
    EXPECT_EQ(posted, std::vector<std::string>{"finished"});
}

TEST_F(MessageQueueTest, RejectingDropsEverythingWaitingAndPostsNothing) {
    queue.push({text("a"), text("b"), text("c"), text("d")});
    post(Notifications::rejectAllNextMessages);
    // The message already shown stays in `posted`, but rejecting posts neither further shows nor
    // "finished".
    EXPECT_EQ(posted, std::vector<std::string>{"show a"});
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.isProcessing());
}

TEST_F(MessageQueueTest, PurgeLeavesTheQueueIdleAndEmpty) {
    queue.push({text("a"), text("b")});
    queue.purgeQueue();
    EXPECT_FALSE(queue.isProcessing());
    EXPECT_TRUE(queue.isEmpty());
    post(Notifications::processNextMessage);
    // A purged queue answers the next request like an idle one, and a later push shows at once
    // again.
    EXPECT_EQ(posted, (std::vector<std::string>{"show a", "finished"}));
    queue.push(text("again"));
    EXPECT_EQ(posted.back(), "show again");
}

TEST_F(MessageQueueTest, ADestroyedQueueNoLongerListens) {
    {
        KavriPriorityMessageQueue other(&KavriNotificationCenter::shared());
    }
    // A queue destroyed earlier must not answer too; otherwise "finished" would be recorded twice.
    post(Notifications::processNextMessage);  // reaches only the fixture's queue
    EXPECT_EQ(posted, std::vector<std::string>{"finished"});
    KavriPriorityMessageQueue detached(nullptr);
    detached.push({text("x")});
    // A queue with no center still marks itself as processing, but it posts nothing anywhere.
    EXPECT_TRUE(detached.isProcessing());
    EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
}  // namespace kavri
