#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// Turns a received buffer into a decoded map.
///
/// The buffer is outside input: every length and count is checked against the bytes actually
/// present before anything is allocated or read, nesting is capped at `kMaxDepth`, and a failure
/// (empty or cut-off buffer, ext types, the unused byte 0xc1, text that is not UTF-8, a nil, list
/// or map as a map key, nesting too deep) is written to standard output and leaves no object.
/// Nothing is thrown to the caller. Bytes after the first value are ignored.
class MessagePackDecoder {
public:
    /// Deeper nesting than any message of the protocol uses (a reply reaches about six levels).
    static constexpr int kMaxDepth = 32;

    explicit MessagePackDecoder(std::span<const uint8_t> data);

    /// The decoded map, or null when the buffer did not decode or held another kind of value.
    const std::shared_ptr<const MessagePackMap>& getObject() const { return object_; }

private:
    std::shared_ptr<const MessagePackMap> object_;
};

}  // namespace kavri
