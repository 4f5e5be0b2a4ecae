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
};

}  // namespace kavri
