#pragma once

#include <cstdint>
#include <vector>

namespace kavri {

/// Receives what arrives on the WebSocket channel, on the main queue, while the client holds its
/// (non re-entrant) listener lock: a listener never adds or removes listeners from these calls.
class KavriWebSocketClientListener {
public:
    virtual ~KavriWebSocketClientListener() = default;
    /// One incoming binary message: the bytes of one MessagePack map.
    virtual void notify(const std::vector<uint8_t>& data) = 0;
    /// The channel was lost with an error that the client did not ask for.
    virtual void disconnected() = 0;
    /// The peer closed the channel normally (status 1000) although this side neither asked for it
    /// nor ended the session with ABORT or FINISH. Whether that ends anything is the listener's
    /// call: a server may close once the session is over, but a close in the middle of it leaves
    /// the session without a channel.
    virtual void closedNormally() = 0;
};

}  // namespace kavri
