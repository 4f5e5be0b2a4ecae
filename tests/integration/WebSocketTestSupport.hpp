/*
 * Test doubles for the WebSocket client: TestRequest builds requests in the channel's msgpack wire
 * form with any command, state and payload, and RecordingListener keeps what the client hands its
 * listeners. The messages are guarded by a mutex and the counters are atomic, so test code can
 * read them while the client's callbacks may be writing them.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "networking/KavriWebSocketClientListener.hpp"
#include "networking/websockets/core/Sendable.hpp"

namespace kavri::test {

/// A request of the channel's wire form: a map of "id", "command", "version", "token" and
/// "state", with "data" when a payload is given.
class TestRequest final : public Sendable {
public:
    TestRequest(int64_t id, std::string command, std::string state = "NONE", nlohmann::json data = nullptr)
        : id_(id), command_(std::move(command)), state_(std::move(state)), data_(std::move(data)) {}
    int64_t identifier() const override { return id_; }
    std::string content() const override { return command_; }
    // Version and token are fixed. "data" is added only when it is non-null, so the default
    // argument sends no data key.
    std::vector<uint8_t> packedBytes() const override {
        nlohmann::json map{
            {"id", id_}, {"command", command_}, {"version", "2.10.0"}, {"token", "SESSION"}, {"state", state_}};
        if (!data_.is_null()) map["data"] = data_;
        return nlohmann::json::to_msgpack(map);
    }

private:
    int64_t id_;
    std::string command_;
    std::string state_;
    nlohmann::json data_;
};

/// Records what the client hands its listeners.
class RecordingListener final : public KavriWebSocketClientListener {
public:
    void notify(const std::vector<uint8_t>& data) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(data);
    }
    void disconnected() override { ++disconnects_; }
    void closedNormally() override { ++normalCloses_; }

    // Returns a copy taken under the lock, so callers never hold the lock while they inspect
    // messages.
    std::vector<std::vector<uint8_t>> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    size_t messageCount() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }
    int disconnects() const { return disconnects_; }
    int normalCloses() const { return normalCloses_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> messages_;
    std::atomic<int> disconnects_{0};
    std::atomic<int> normalCloses_{0};
};

}  // namespace kavri::test
