#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavri {

/// What the WebSocket client accepts for sending: a message that names itself in the log and
/// packs itself into one MessagePack frame.
class Sendable {
public:
    virtual ~Sendable() = default;
    /// The message's id.
    virtual int64_t identifier() const = 0;
    /// The text that names the message in the log: the raw string of its command.
    virtual std::string content() const = 0;
    /// The whole message as the bytes of one binary frame.
    virtual std::vector<uint8_t> packedBytes() const = 0;
};

}  // namespace kavri
