#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// Turns a received buffer into a decoded map.
///
/// The buffer is outside input, so what it may cost to decode is bounded before anything is
/// allocated: the buffer holds at most `kMaxMessageBytes`, nesting is capped at `kMaxDepth`, and
/// the whole message decodes to at most `kMaxValues` values (keys included). Every length and
/// count is checked against the bytes actually present and the values still allowed, so a
/// declared count never reserves more than the rest of the buffer and the budget can back, and
/// a message that breaks a bound is refused at the header that breaks it, before its elements are
/// read. Empty lists and maps share one instance, so they cost no heap container each. Memory
/// therefore stays within a fixed multiple of the buffer's size plus a constant, whatever the
/// shape of the message.
///
/// A failure (empty or cut-off buffer, ext types, the unused byte 0xc1, text that is not UTF-8, a
/// nil, list or map as a map key, a bound exceeded) is written to standard output and leaves no
/// object. Nothing is thrown to the caller. Bytes after the first value are ignored.
class MessagePackDecoder {
public:
    /// Deeper nesting than any message of the protocol uses (a reply reaches about six levels).
    static constexpr int kMaxDepth = 32;
    /// The largest message, after inflation, that is decoded at all: room for a request or reply
    /// with several full-resolution images. The WebSocket transport limits what it reads to this.
    static constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;
    /// The most values one message decodes to. The largest messages of the protocol hold a few
    /// thousand (catalogues of document types and reading results); their images are one value
    /// each. At this bound the decoded tree takes some tens of MB at most.
    static constexpr size_t kMaxValues = 256 * 1024;

    explicit MessagePackDecoder(std::span<const uint8_t> data);

    /// How many buffers this process has decoded so far, on every thread: lets a test see that
    /// a received frame is decoded once, whoever reads it.
    static uint64_t buffersDecoded();

    /// The decoded map, or null when the buffer did not decode or held another kind of value.
    const std::shared_ptr<const MessagePackMap>& getObject() const { return object_; }

private:
    std::shared_ptr<const MessagePackMap> object_;
};

}  // namespace kavri
