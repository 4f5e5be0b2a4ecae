/*
 * Fakes shared by the session-flow tests: a scripted WebSocket channel, a step service that
 * records what the broker asks of it, builders for server reply and error frames, a reader of the
 * state in a request without data, and counters for the session-flow hooks. FakeChannel settles
 * each connect() on a later turn of the main dispatch queue, so a test must run that queue before
 * an outcome takes effect. Its reportLoss(), reportNormalClose() and deliver() drive every
 * registered listener directly. HookCounts installs closures that point at itself, so it has to
 * stay alive until uninstall() replaces them.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AnalyticsCapture.hpp"
#include "ManualClockFixture.hpp"
#include "StateRecorder.hpp"
#include "WireBytes.hpp"
#include "networking/KavriWebSocketClientProtocol.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "platform/analytics/AnalyticsClient.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriSessionFlowHooks.hpp"

namespace kavri::test {

/// A scripted WebSocket channel. Each connect() takes the next scripted outcome (failure when
/// none is left) and reports it on a later turn of the main queue as the real client does: a
/// failed attempt calls the failure closure and then reports a loss to every listener.
class FakeChannel final : public KavriWebSocketClientProtocol {
public:
    // One entry is consumed per connect(); when the deque is empty the attempt fails.
    std::deque<bool> outcomes;
    // Measured with the platform clock, which the tests drive by hand, so attempt timings can be
    // compared exactly.
    std::vector<double> connectSeconds;  // clock time of each attempt, from the fixture's start
    std::vector<std::shared_ptr<const Sendable>> sent;
    std::vector<std::string> calls;  // "purge", "send RECONNECT", "resend", "disconnect", ...
    std::vector<std::shared_ptr<KavriWebSocketClientListener>> listeners;
    bool connected = false;
    platform::TimePoint origin = platform::currentClock().now();

    void connect(const KavriEndpoint&, std::function<void()> onSuccess, std::function<void()> onFailure) override {
        connectSeconds.push_back(std::chrono::duration<double>(platform::currentClock().now() - origin).count());
        // Reads the outcome before popping, so an exhausted script counts as failure rather than
        // reading past the end.
        const bool succeeds = !outcomes.empty() && outcomes.front();
        if (!outcomes.empty()) outcomes.pop_front();
        calls.push_back("connect");
        // The block captures the channel by raw pointer, so the channel must outlive any attempt
        // still queued.
        platform::DispatchQueue::main().async([this, succeeds, onSuccess, onFailure] {
            // Connection state changes only on the queued turn, so isConnected() stays false until
            // the queue runs.
            connected = succeeds;
            if (succeeds) {
                if (onSuccess) onSuccess();
                return;
            }
            if (onFailure) onFailure();
            // The failure closure runs before listeners hear of the loss, the same order a failed
            // real attempt produces.
            reportLoss();
        });
    }
    void disconnect() override {
        calls.push_back("disconnect");
        connected = false;
    }
    void stop() override { calls.push_back("stop"); }
    void addListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) override {
        listeners.push_back(listener);
    }
    void removeListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) override {
        // Searches from the back and removes one matching entry per call; std::next(entry).base()
        // turns the reverse iterator into the forward iterator at the same element.
        for (auto entry = listeners.rbegin(); entry != listeners.rend(); ++entry) {
            if (*entry == listener) {
                listeners.erase(std::next(entry).base());
                return;
            }
        }
    }
    void resendLastRequest() override { calls.push_back("resend"); }
    bool isQueueEmpty() override { return true; }
    void send(const std::shared_ptr<const Sendable>& request) override {
        calls.push_back("send " + request->content());
        sent.push_back(request);
    }
    void purgeQueue() override { calls.push_back("purge"); }
    bool isConnected() const override { return connected; }

    /// The server drops the channel.
    void reportLoss() {
        connected = false;
        // Iterates over a copy so a listener that removes itself during the callback cannot
        // invalidate the loop.
        auto copy = listeners;
        for (auto& listener : copy) listener->disconnected();
    }
    /// The server closes the channel normally (status 1000).
    void reportNormalClose() {
        connected = false;
        auto copy = listeners;
        for (auto& listener : copy) listener->closedNormally();
    }
    /// The server sends one frame.
    void deliver(const std::vector<uint8_t>& frame) {
        auto copy = listeners;
        for (auto& listener : copy) listener->notify(frame);
    }
    // Counts whole matching entries, so send calls must be counted with their full text, such as
    // "send RECONNECT".
    size_t count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

/// A step service that records what the broker asks of it.
class RecordingService final : public KavriServiceBase {
public:
    // The sender defaults to null for steps that never send.
    RecordingService(std::string name, std::vector<Command> commands, std::vector<SessionState> states,
                     std::shared_ptr<RequestSender> sender = nullptr)
        : KavriServiceBase(std::move(sender)),
          name_(std::move(name)),
          commands_(std::move(commands)),
          states_(std::move(states)) {}

    std::string name() const override { return name_; }
    std::vector<Command> resultCommands() const override { return commands_; }
    std::vector<SessionState> launchStates() const override { return states_; }
    // Records the state first, then lets the base class change the step's own state and notify
    // observers.
    void start(SessionState state) override {
        starts.push_back(state);
        KavriServiceBase::start(state);
    }
    void stop() override {
        ++stops;
        KavriServiceBase::stop();
    }
    // Keeps a copy of the bytes, since the decoded frame is only borrowed for the call.
    void processResult(const DecodedFrame& data) override {
        processed.emplace_back(data.bytes().begin(), data.bytes().end());
    }

    std::vector<SessionState> starts;
    std::vector<std::vector<uint8_t>> processed;
    int stops = 0;

private:
    std::string name_;
    std::vector<Command> commands_;
    std::vector<SessionState> states_;
};

/// One reply frame as the server writes it.
struct Reply {
    wire::Bytes id = wire::fixint(1);
    std::string command = "SEGMENTATION";
    std::string next = "FRONT_SEGMENTATION";
    std::string version = "2.10.0";
    int feedback = 0;
    int confirm = 0;
    bool withData = true;

    std::vector<uint8_t> bytes() const {
        using namespace wire;
        // The map header must match the number of pairs written: five fixed keys plus one per
        // non-empty list and one for data, so feedback 2, confirm 0 with data gives 7.
        int entries = 5 + (feedback > 0) + (confirm > 0) + (withData ? 1 : 0);
        Bytes out = map(entries) + kv("id", id) + kv("command", str(command)) + kv("version", str(version)) +
                    kv("token", str("SESSION")) + kv("next_state", str(next));
        if (feedback > 0) {
            Bytes list = array(feedback);
            // Each entry is a one-entry map whose title_key is "feedback." followed by its index,
            // such as "feedback.0".
            for (int i = 0; i < feedback; ++i)
                list = list + map(1) + kv("title_key", str("feedback." + std::to_string(i)));
            out = out + kv("feedbackMessages", list);
        }
        if (confirm > 0) {
            Bytes list = array(confirm);
            for (int i = 0; i < confirm; ++i)
                list = list + map(1) + kv("title_key", str("confirm." + std::to_string(i)));
            out = out + kv("confirmMessages", list);
        }
        if (withData) out = out + kv("data", map(1) + kv("payload", str("full")));
        return out;
    }
};

// An error reply carries only the error and the next state, no id or command.
inline std::vector<uint8_t> errorFrame(const std::string& error, const std::string& next) {
    using namespace wire;
    return map(2) + kv("error", str(error)) + kv("next_state", str(next));
}

/// The state a request without data was sent in.
inline std::optional<SessionState> sentState(const std::shared_ptr<const Sendable>& request) {
    // Only requests built with an empty payload carry a state readable here; any other type gives
    // nullopt.
    auto typed = std::dynamic_pointer_cast<const WebSocketRequest<EmptyPayload>>(request);
    if (!typed) return std::nullopt;
    return typed->state;
}

/// Counts what the session flow asks of the router and the orchestrator.
struct HookCounts {
    int noConnectionPopups = 0;
    int sessionTimeoutPopups = 0;
    int finishProcess = 0;
    std::vector<bool> finalized;
    bool showFinishScreen = true;
    // Seconds returned to the code under test; 30 unless a test changes it.
    int64_t sessionTimeout = 30;

    // Every closure captures this, so the counts object must outlive the installation.
    void install() {
        KavriSessionFlowHooks::install({
            .showNoConnectionPopup = [this] { ++noConnectionPopups; },
            .showSessionTimeoutPopup = [this] { ++sessionTimeoutPopups; },
            .finishProcess = [this] { ++finishProcess; },
            .finalizeFinish = [this](bool result) { finalized.push_back(result); },
            .showFinishScreen = [this] { return showFinishScreen; },
            .sessionTimeout = [this] { return sessionTimeout; },
        });
    }
    // Installing an empty set replaces the closures that point into a fixture about to be
    // destroyed.
    static void uninstall() { KavriSessionFlowHooks::install({}); }
};

}  // namespace kavri::test
