#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// One received frame, decoded once. The broker decodes every incoming frame into one of these
/// and hands the same object to each reader of the frame: the error form, the reply envelope
/// and the service that claims the reply, each of which builds its reply from the decoded map
/// instead of decoding the bytes again.
///
/// Built from bytes it decodes them at once, so a reader given bytes behaves as before. The
/// bytes are viewed, not copied: `bytes()` is valid only while the buffer the frame was built
/// from lives (a dispatch keeps it for its whole run). The decoded map is shared and immutable.
class DecodedFrame {
public:
    DecodedFrame(std::span<const uint8_t> bytes);
    DecodedFrame(const std::vector<uint8_t>& bytes) : DecodedFrame(std::span<const uint8_t>(bytes)) {}

    /// The frame as received.
    std::span<const uint8_t> bytes() const { return bytes_; }
    /// The decoded map; null when the bytes did not decode or held another kind of value.
    const std::shared_ptr<const MessagePackMap>& object() const { return object_; }

private:
    std::span<const uint8_t> bytes_;
    std::shared_ptr<const MessagePackMap> object_;
};

}  // namespace kavri
