#include <dirent.h>

#include "IntegrationFixture.hpp"
#include "WebSocketTestSupport.hpp"
#include "networking/KavriWebSocketClient.hpp"

namespace kavri::test {
namespace {

size_t entriesIn(const char* directory) {
    size_t count = 0;
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count;
}

struct ProcessResources {
    size_t descriptors = entriesIn("/proc/self/fd");
    size_t threads = entriesIn("/proc/self/task");
    /// A thread of the warm-up round may still have been ending when the baseline was taken,
    /// so the counts may drop below it; a leak makes them grow by up to a hundred.
    bool noMoreThan(const ProcessResources& baseline) const {
        return descriptors <= baseline.descriptors && threads <= baseline.threads;
    }
};

class FaultsTest : public IntegrationTest {};

TEST_F(FaultsTest, HundredServerDropsInARowLeakNothingAndEveryReconnectSucceeds) {
    KavriWebSocketClient client;
    auto listener = std::make_shared<RecordingListener>();
    client.addListener(listener);
    auto connectOnce = [&] {
        bool succeeded = false, failed = false;
        client.connect(
            *devEndpoint(), [&] { succeeded = true; }, [&] { failed = true; });
        return pumpUntil([&] { return succeeded || failed; }) && succeeded;
    };
    auto settled = [&] { return server->activeConnections() == 0; };

    // One round first, so that the process-wide I/O thread and the TLS libraries are up.
    ASSERT_TRUE(connectOnce());
    server->dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1 && settled(); }));
    const ProcessResources before;

    for (int round = 2; round <= 101; ++round) {
        ASSERT_TRUE(connectOnce()) << "round " << round;
        server->dropConnections();
        ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == round; })) << "round " << round;
    }
    // The server's connection threads end on their own; wait for them, then for the counts.
    ASSERT_TRUE(pumpUntil([&] { return settled() && ProcessResources().noMoreThan(before); }))
        << "descriptors " << before.descriptors << " -> " << ProcessResources().descriptors << ", threads "
        << before.threads << " -> " << ProcessResources().threads;
    EXPECT_EQ(listener->disconnects(), 101);
}

}  // namespace
}  // namespace kavri::test
