/*
 * Converts between colours and packed 0xRRGGBB integers, each byte mapping linearly onto a
 * component from 0 to 1.
 */
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {

platform::Color UIColorExtension::fromHex(uint64_t rgbValue) {
    const auto component = [rgbValue](int shift) { return static_cast<double>((rgbValue >> shift) & 0xFF) / 255.0; };
    return platform::Color::rgba(component(16), component(8), component(0), 1.0);
}

int64_t UIColorExtension::toHex(const platform::Color& color) {
    // Example: a red of 0.5 gives 127.5, truncated to 127.
    const auto component = [](double value) { return static_cast<int64_t>(value * 255.0); };
    return (component(color.red) << 16) | (component(color.green) << 8) | component(color.blue);
}

}  // namespace kavri
