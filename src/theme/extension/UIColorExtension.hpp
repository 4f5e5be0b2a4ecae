#pragma once

#include <cstdint>

#include "platform/ui/Color.hpp"

namespace kavri {

/// Conversions between a colour and a 24-bit value 0xRRGGBB (no alpha either way).
struct UIColorExtension {
    /// The opaque colour of the value's low 24 bits; higher bits are ignored.
    static platform::Color fromHex(uint64_t rgbValue);
    /// Each component times 255, truncated toward zero; alpha is not used.
    static int64_t toHex(const platform::Color& color);
};

}  // namespace kavri
