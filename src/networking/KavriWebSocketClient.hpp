#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/Lock.hpp"
#include "networking/KavriEndpoint.hpp"
#include "networking/KavriWebSocketClientListener.hpp"
#include "networking/KavriWebSocketClientProtocol.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/network/WebSocketConnection.hpp"

namespace kavri {

/// The session's one WebSocket channel: connects to an endpoint's WebSocket URL, keeps the
/// channel alive with a ping every 5.0 s, sends every request as one binary frame through a
/// bounded queue (50 waiting, one in flight), remembers the last request for a resend and hands
/// every incoming binary message to its listeners. A loss this side did not ask for reaches the
/// listeners too: as disconnected() when it came with an error, as closedNormally() when the
/// server closed with status 1000 before this side's ABORT or FINISH.
///
/// Threads: connection callbacks, keep-alive ticks and listener calls run on the main queue;
/// send, isConnected and purgeQueue may be called from any thread; the outgoing queue belongs to
/// the serial queue "KavriWebSocketQueue". Destroy the client on the main queue.
class KavriWebSocketClient : public KavriWebSocketClientProtocol {
public:
    static constexpr size_t MAX_QUEUE_SIZE = 50;
    static constexpr double connectTimeoutSeconds = 5.0;
    static constexpr double pingIntervalSeconds = 5.0;

    KavriWebSocketClient();
    ~KavriWebSocketClient() override;
    KavriWebSocketClient(const KavriWebSocketClient&) = delete;
    KavriWebSocketClient& operator=(const KavriWebSocketClient&) = delete;

    /// Opens a new channel to `endpoint.ws`, replacing the current one without further calls to
    /// it. Later, on the main queue, `onSuccess` once the opening succeeded or `onFailure` when
    /// the attempt ended without it.
    void connect(const KavriEndpoint& endpoint, std::function<void()> onSuccess,
                 std::function<void()> onFailure) override;
    /// Detaches from the current channel (nothing more is reported about it) and closes it with
    /// status 1000 when it is connected.
    void disconnect() override;
    bool isConnected() const override;

    void addListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) override;
    /// Removes the latest registration of this very listener, if any.
    void removeListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) override;
    /// Registrations held now (a listener added twice counts twice).
    size_t listenerCount();

    /// Closes the channel with status 1000 without telling the listeners, and stops the
    /// keep-alive.
    void stop() override;
    /// Records the request as the one to resend (unless it is a reconnect request) and, when
    /// connected, logs it and queues its bytes.
    void send(const std::shared_ptr<const Sendable>& request) override;
    /// Queues one message when connected; drops it silently otherwise.
    void send(std::vector<uint8_t> data);
    /// Sends the last request again, with its id, when connected.
    void resendLastRequest() override;
    bool isQueueEmpty() override;
    /// Drops the waiting messages; a frame already being written is still written.
    void purgeQueue() override;

    /// The last opening request as written to the wire, for diagnostics.
    std::string lastOpeningRequest() const;

    /// The value of the opening's "Host" header: the URL without "wss://" and "/ws/v1".
    static std::string extractHostName(const std::string& host);

private:
    class Receiver;
    void connected(uint64_t reportedGeneration);
    void disconnected(uint64_t reportedGeneration, const std::optional<std::string>& error);
    void received(const std::vector<uint8_t>& data);
    void processQueue();
    void stopPingTimer();
    std::shared_ptr<platform::WebSocketConnection> currentSocket() const;

    // Guards socket, generation, receiver_, the stored callbacks, lastRequest and
    // disconnectRequested; callbacks run outside it.
    mutable platform::Mutex stateMutex_;
    std::shared_ptr<platform::WebSocketConnection> socket GUARDED_BY(stateMutex_);
    // Counts connect attempts; reports of an earlier attempt are ignored.
    uint64_t generation GUARDED_BY(stateMutex_) = 0;
    std::shared_ptr<const Sendable> lastRequest GUARDED_BY(stateMutex_);
    std::function<void()> connectionSuccessClosure GUARDED_BY(stateMutex_);
    std::function<void()> connectionFailureClosure GUARDED_BY(stateMutex_);
    bool disconnectRequested GUARDED_BY(stateMutex_) = false;
    bool autoping = true;

    // Main queue only.
    std::shared_ptr<platform::Timer> pingTimer;

    Lock sync;
    std::vector<std::shared_ptr<KavriWebSocketClientListener>> listeners;

    // sendQueue only.
    std::deque<std::vector<uint8_t>> dataQueue;
    bool busy = false;

    // The delegate of the current connection, replaced by every connect; asynchronous work of
    // that connection holds it weakly and does nothing once it is gone.
    std::shared_ptr<Receiver> receiver_ GUARDED_BY(stateMutex_);
    // Declared last so that it is destroyed first, while the fields its work uses still exist.
    platform::DispatchQueue sendQueue{"KavriWebSocketQueue"};
};

}  // namespace kavri
