/*
 * Runs one WebSocket channel at a time and passes its events to listeners. Each connect creates a
 * new connection with a new Receiver tagged by a higher generation, so reports from a replaced
 * connection are dropped. stateMutex_ guards the socket, the receiver, the closures, lastRequest
 * and disconnectRequested. Outgoing frames go through sendQueue, which writes one frame at a time
 * and starts the next when the write completes. Listener access goes through sync. A disconnect
 * ends quietly after stop(), and otherwise tells the listeners of a failure or of a normal close
 * that the server started.
 */
#include "networking/KavriWebSocketClient.hpp"

#include <cstdio>
#include <utility>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "networking/websockets/ReconnectRequest.hpp"
#include "networking/websockets/core/Command.hpp"

namespace kavri {
namespace {

// A reconnect request is never the one to resend: after a reconnect the last step request is.
bool isReconnectRequest(const Sendable& request) {
    // Compares the request's content with the raw value of the command.
    return request.content() == rawValue(Command::RECONNECT);
}

// ABORT and FINISH end the session from this side: a server may then close the channel normally.
bool endsSession(const Sendable& request) {
    const std::string command = request.content();
    return command == rawValue(Command::ABORT) || command == rawValue(Command::FINISH);
}

void logOutgoing(const std::string& text) {
    if (ExtLog::enabled() && ExtLog::provider()) ExtLog::remember("WebSockets", text, ExternalLogLevel::info);
    AppLog::info("WebSockets", text);
}

void replaceAll(std::string& text, const std::string& what) {
    // Searches from the start again after each erase, so every occurrence is removed.
    for (size_t found = text.find(what); found != std::string::npos; found = text.find(what)) {
        text.erase(found, what.size());
    }
}

}  // namespace

/// The delegate of one connection: forwards its reports to the client, marked with the
/// connection's generation, while the client exists.
class KavriWebSocketClient::Receiver final : public platform::WebSocketConnectionDelegate {
public:
    Receiver(KavriWebSocketClient& client, uint64_t generation) : client_(client), generation_(generation) {}
    void websocketDidConnect() override { client_.connected(generation_); }
    void websocketDidDisconnect(const std::optional<std::string>& error) override {
        client_.disconnected(generation_, error);
    }
    // Text frames are dropped; only binary frames reach the listeners.
    void websocketDidReceiveText(const std::string&) override {}
    void websocketDidReceiveData(std::vector<uint8_t> data) override { client_.received(data); }

private:
    KavriWebSocketClient& client_;
    const uint64_t generation_;
};

// The generation-0 receiver is a placeholder until the first connect, which raises the generation
// to 1.
KavriWebSocketClient::KavriWebSocketClient() : receiver_(std::make_shared<Receiver>(*this, 0)) {}

KavriWebSocketClient::~KavriWebSocketClient() {
    // stop() marks the close as requested, so listeners hear nothing. The receiver and socket are
    // then dropped under the lock.
    stop();
    platform::MutexLock lock(stateMutex_);
    receiver_.reset();
    socket.reset();
}

std::string KavriWebSocketClient::extractHostName(const std::string& host) {
    std::string result = host;
    replaceAll(result, "wss://");
    replaceAll(result, "/ws/v1");
    return result;
}

void KavriWebSocketClient::connect(const KavriEndpoint& endpoint, std::function<void()> onSuccess,
                                   std::function<void()> onFailure) {
    // Each attempt creates a new connection; an earlier one is never reused.
    auto fresh = platform::WebSocketConnection::create(endpoint.ws, platform::seconds(connectTimeoutSeconds));
    if (!fresh) {
        // Not a WebSocket URL: the attempt fails at once, as an opening that never connected.
        AppLog::info("WebSocket", "Disconnected");
        if (onFailure) platform::DispatchQueue::main().async(std::move(onFailure));
        return;
    }
    // The Host header is the ws URL without its scheme and path.
    fresh->setHeader("Host", extractHostName(endpoint.ws));
    std::shared_ptr<platform::WebSocketConnection> previous;
    std::shared_ptr<Receiver> previousReceiver;
    {
        platform::MutexLock lock(stateMutex_);
        // A report of an older connection that is already on its way must not take the
        // callbacks stored below: reports carry their connection's generation.
        ++generation;
        // The new receiver carries the new generation. The old one stays alive in previousReceiver
        // until this method returns.
        previousReceiver = std::exchange(receiver_, std::make_shared<Receiver>(*this, generation));
        fresh->setDelegate(receiver_);
        previous = std::move(socket);
        socket = fresh;
        connectionSuccessClosure = std::move(onSuccess);
        connectionFailureClosure = std::move(onFailure);
        // A stop() of an earlier channel must never hide a real loss of this one.
        disconnectRequested = false;
    }
    // A frame whose completion never came on the old channel must not block the queue.
    sendQueue.sync([this] { busy = false; });
    // The previous connection is released outside the lock.
    previous.reset();
    fresh->connect();
}

void KavriWebSocketClient::disconnect() {
    auto current = currentSocket();
    if (!current) return;
    // Detaching the delegate first means this close reaches no Receiver, so neither closures nor
    // listeners run.
    current->setDelegate({});
    if (current->isConnected()) current->close(1000);
}

bool KavriWebSocketClient::isConnected() const {
    auto current = currentSocket();
    return current && current->isConnected();
}

std::shared_ptr<platform::WebSocketConnection> KavriWebSocketClient::currentSocket() const {
    platform::MutexLock lock(stateMutex_);
    return socket;
}

void KavriWebSocketClient::connected(uint64_t reportedGeneration) {
    std::function<void()> success;
    std::weak_ptr<Receiver> alive;
    {
        platform::MutexLock lock(stateMutex_);
        // Reports from a replaced connection are ignored.
        if (reportedGeneration != generation) return;
        alive = receiver_;
        // Both closures are cleared, so one attempt reports success or failure at most once.
        success = std::move(connectionSuccessClosure);
        connectionSuccessClosure = nullptr;
        connectionFailureClosure = nullptr;
    }
    AppLog::info("WebSocket", "Connected");
    if (success) success();
    // With autoping off, no ping timer runs.
    if (!autoping) return;
    stopPingTimer();
    pingTimer =
        platform::Timer::scheduledTimer(platform::seconds(pingIntervalSeconds), true, [this, alive](platform::Timer&) {
            // The weak pointer expires once a later connect has replaced this receiver or the
            // client has dropped it. From then on the timer does nothing.
            if (alive.expired()) return;
            AppLog::info("WebSockets", "Ping");
            auto current = currentSocket();
            if (current && current->isConnected()) current->writePing();
        });
}

void KavriWebSocketClient::disconnected(uint64_t reportedGeneration, const std::optional<std::string>& error) {
    std::function<void()> failure;
    bool sessionEndSent = false;
    {
        platform::MutexLock lock(stateMutex_);
        if (reportedGeneration != generation) return;
        // Read under the lock. It decides below whether a clean close is the expected end.
        sessionEndSent = lastRequest && endsSession(*lastRequest);
        failure = std::move(connectionFailureClosure);
        connectionSuccessClosure = nullptr;
        connectionFailureClosure = nullptr;
    }
    AppLog::info("WebSocket", "Disconnected");
    // The library's reason names the failure only (TLS, refused, timed out, closed with a
    // status); the URL, the token and the session key never reach it.
    if (error) AppLog::warn("WebSocket", "The connection failed: " + *error);
    // A failure closure is left only if this connection never reported connected, because
    // connected clears it.
    if (failure) failure();
    stopPingTimer();
    bool requested = false;
    {
        platform::MutexLock lock(stateMutex_);
        // The flag is consumed, so a later loss on a new channel is still reported.
        requested = disconnectRequested;
        disconnectRequested = false;
    }
    // stop() asked for this close, so the listeners hear nothing.
    if (requested) return;
    if (error) {
        sync.syncronize([this] {
            for (auto& listener : listeners) listener->disconnected();
        });
    } else if (!sessionEndSent) {
        // The server closed normally on its own: the listeners judge whether the session needed
        // the channel still. After this side's ABORT or FINISH such a close is the expected end.
        sync.syncronize([this] {
            for (auto& listener : listeners) listener->closedNormally();
        });
    }
}

void KavriWebSocketClient::received(const std::vector<uint8_t>& data) {
    // Each listener gets the same bytes, in the order the listeners were added.
    sync.syncronize([&] {
        for (auto& listener : listeners) listener->notify(data);
    });
}

void KavriWebSocketClient::addListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) {
    sync.syncronize([&] { listeners.push_back(listener); });
}

void KavriWebSocketClient::removeListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) {
    sync.syncronize([&] {
        // Searches from the back. Of duplicate registrations only the last one added is removed.
        for (auto entry = listeners.rbegin(); entry != listeners.rend(); ++entry) {
            if (entry->get() == listener.get()) {
                // std::next(entry).base() is the forward iterator to the element that entry points
                // at.
                listeners.erase(std::next(entry).base());
                return;
            }
        }
    });
}

size_t KavriWebSocketClient::listenerCount() {
    size_t count = 0;
    sync.syncronize([&] { count = listeners.size(); });
    return count;
}

void KavriWebSocketClient::stop() {
    // Without a socket nothing is flagged, but the ping timer is still stopped.
    if (auto current = currentSocket()) {
        {
            platform::MutexLock lock(stateMutex_);
            // Set before closing, so the disconnected report that follows is treated as requested.
            disconnectRequested = true;
        }
        if (current->isConnected()) current->close(1000);
    }
    stopPingTimer();
}

void KavriWebSocketClient::stopPingTimer() {
    if (pingTimer) pingTimer->invalidate();
    pingTimer.reset();
}

void KavriWebSocketClient::send(const std::shared_ptr<const Sendable>& request) {
    if (!request) return;
    // Reconnect requests are sent but never remembered, so resendLastRequest repeats the last step
    // request.
    if (!isReconnectRequest(*request)) {
        platform::MutexLock lock(stateMutex_);
        lastRequest = request;
    }
    // The request is remembered even when there is no connection, so it can be resent after the
    // next connect.
    if (!isConnected()) return;
    logOutgoing(">> Sending " + request->content());
    send(request->packedBytes());
}

void KavriWebSocketClient::send(std::vector<uint8_t> data) {
    if (!isConnected()) return;
    if (AppLog::effectiveLevel("WebSockets") == AppLog::Level::Debug) {
        std::string dump = " ";
        char byte[8];
        // The debug dump shows at most the first 100 bytes.
        for (size_t i = 0; i < data.size() && i < 100; ++i) {
            std::snprintf(byte, sizeof byte, " 0x%02X", data[i]);
            dump += byte;
        }
        AppLog::debug("WebSockets", dump);
    }
    sendQueue.async([this, data = std::move(data)]() mutable {
        // Once MAX_QUEUE_SIZE frames are waiting, new frames are dropped with a warning.
        if (dataQueue.size() >= MAX_QUEUE_SIZE) {
            AppLog::warn("WebSockets", "Web socket queue is full. Ignoring message ");
            return;
        }
        dataQueue.push_back(std::move(data));
        // busy means a write is in flight, and its completion starts the next frame.
        if (!busy) processQueue();
    });
}

void KavriWebSocketClient::processQueue() {
    if (dataQueue.empty()) return;
    auto entry = std::move(dataQueue.front());
    dataQueue.pop_front();
    std::shared_ptr<platform::WebSocketConnection> current;
    std::weak_ptr<Receiver> alive;
    {
        platform::MutexLock lock(stateMutex_);
        current = socket;
        alive = receiver_;
    }
    // A frame taken while there is no connection is dropped, and busy stays false.
    if (!current || !current->isConnected()) return;
    busy = true;
    // The completion goes back onto sendQueue to clear busy and send the next frame, so all queue
    // state changes on sendQueue.
    current->write(std::move(entry), [this, alive] {
        // The completion of a replaced connection does nothing; connect() has already cleared
        // busy.
        if (alive.expired()) return;
        sendQueue.async([this] {
            busy = false;
            processQueue();
        });
    });
}

void KavriWebSocketClient::resendLastRequest() {
    std::shared_ptr<const Sendable> request;
    {
        platform::MutexLock lock(stateMutex_);
        request = lastRequest;
    }
    // Nothing is sent without a connection and a remembered request.
    if (!isConnected() || !request) return;
    logOutgoing(">> Resending " + request->content());
    send(request->packedBytes());
}

bool KavriWebSocketClient::isQueueEmpty() {
    bool empty = true;
    sendQueue.sync([&] { empty = dataQueue.empty(); });
    return empty;
}

void KavriWebSocketClient::purgeQueue() {
    // Runs on sendQueue after work already queued there, so frames sent earlier are cleared too,
    // unless they were already written.
    sendQueue.async([this] { dataQueue.clear(); });
}

std::string KavriWebSocketClient::lastOpeningRequest() const {
    auto current = currentSocket();
    return current ? current->openingRequest() : std::string();
}

}  // namespace kavri
