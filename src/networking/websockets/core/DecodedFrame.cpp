/*
 * Decodes the bytes once at construction and keeps a view of them beside the resulting map.
 */
#include "networking/websockets/core/DecodedFrame.hpp"

#include "networking/websockets/core/MessagePackDecoder.hpp"

namespace kavri {

DecodedFrame::DecodedFrame(std::span<const uint8_t> bytes)
    : bytes_(bytes), object_(MessagePackDecoder(bytes).getObject()) {}

}  // namespace kavri
