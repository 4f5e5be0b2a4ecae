#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "networking/RequestSender.hpp"
#include "networking/websockets/core/Sendable.hpp"

namespace kavri::test {

/// The WebSocket client as the step services see it: records every request (and its bytes as
/// packed when it was sent) and every purge, in order. Safe to call from the services' sender
/// queues; waitForSent() awaits their sendings, bounded. With the gate closed, send() waits
/// until it opens again, so a test can hold a sender queue mid-send.
class RecordingSender final : public RequestSender {
public:
    void send(const std::shared_ptr<const Sendable>& request) override {
        std::unique_lock lock(mutex_);
        sent_.push_back(request);
        bytes_.push_back(request->packedBytes());
        calls_.push_back("send " + request->content());
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !closed_; });
    }
    void purgeQueue() override {
        std::lock_guard lock(mutex_);
        ++purges_;
        calls_.push_back("purge");
    }
    bool isConnected() const override { return connected; }

    bool waitForSent(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return sent_.size() >= count; });
    }
    std::vector<std::shared_ptr<const Sendable>> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    /// The bytes of every request sent, in order.
    std::vector<std::vector<uint8_t>> sentBytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    /// "send <content>" and "purge", in order.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int purges() const {
        std::lock_guard lock(mutex_);
        return purges_;
    }
    void closeGate() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    void openGate() {
        std::lock_guard lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    /// What isConnected() reports: a test takes the channel down and brings it back.
    std::atomic<bool> connected = true;

    /// The n-th request as its concrete type (nullptr when it is of another type).
    template <class Request>
    std::shared_ptr<const Request> request(size_t index) const {
        auto all = sent();
        return index < all.size() ? std::dynamic_pointer_cast<const Request>(all[index]) : nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<const Sendable>> sent_;
    std::vector<std::vector<uint8_t>> bytes_;
    std::vector<std::string> calls_;
    int purges_ = 0;
    bool closed_ = false;
};

}  // namespace kavri::test
