#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// What a WebSocketConnection reports, always on the main queue.
class WebSocketConnectionDelegate {
public:
    virtual ~WebSocketConnectionDelegate() = default;
    virtual void websocketDidConnect() = 0;
    /// `error` is empty for a close handshake with status 1000 or one this side asked for.
    virtual void websocketDidDisconnect(const std::optional<std::string>& error) = 0;
    virtual void websocketDidReceiveText(const std::string& text) = 0;
    virtual void websocketDidReceiveData(std::vector<uint8_t> data) = 0;
};

/// One client WebSocket over TLS (RFC 6455, ping/pong, the close handshake, per-message
/// deflate) on Boost.Beast. The network work runs on one process-wide I/O thread; the delegate
/// (held weakly) is called on the main queue. TLS verifies the chain and the host name and
/// sends SNI; the trust store and connect-to overrides come from NetworkSettings.
///
/// The opening (TCP, TLS and the upgrade) must finish within the timeout, scheduled on the
/// current Clock but as a span of real time (Clock::spanOfRealTime: a clock that runs faster
/// leaves the handshakes their real time); otherwise the connection ends with an error. Frames (data, ping, close) are
/// written one at a time in the order asked; every data message is one frame, compressed or not.
/// TLS 1.2 is the least version accepted.
class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
public:
    /// The largest message read, counted after inflation; a larger one ends the connection
    /// with status 1009.
    static constexpr size_t maxMessageBytes = 16 * 1024 * 1024;
    /// Reading pauses while this many received messages wait for the main queue, so a peer
    /// that sends faster than the main queue handles cannot fill memory.
    static constexpr size_t maxWaitingMessages = 4;

    /// Nothing when the URL is not of the form "wss://host[:port][/path]".
    static std::shared_ptr<WebSocketConnection> create(const std::string& url, Duration timeout);
    ~WebSocketConnection();

    /// Sets a header of the opening request ("Host" replaces the URL's host and port).
    void setHeader(const std::string& name, const std::string& value);
    void setDelegate(std::weak_ptr<WebSocketConnectionDelegate> delegate);
    /// Starts the opening. Called once.
    void connect();
    /// True between the end of the opening and the end of the connection. Any thread.
    bool isConnected() const;
    /// Writes the message as one binary frame; `completion` runs on the main queue once it has
    /// been written.
    void write(std::vector<uint8_t> data, std::function<void()> completion);
    void writePing();
    /// Sends a close frame with `code`; the disconnect report follows when the connection ends.
    void close(uint16_t code);

    /// The opening request as sent, for diagnostics.
    std::string openingRequest() const;

    struct Impl;

private:
    WebSocketConnection() = default;
    std::shared_ptr<Impl> impl_;
};

}  // namespace kavri::platform
