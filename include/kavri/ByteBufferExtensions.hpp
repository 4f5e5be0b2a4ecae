#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kavri {

/// Stands where a host may save bytes (an encoded frame or photo) under `filename` in the
/// application's documents directory, and saves nothing, on purpose: pictures of identity
/// documents and faces never go to the device's storage. Takes any byte buffer (a vector or an
/// array of bytes) through the span.
inline void saveToDocuments(std::span<const uint8_t> data, const std::string& filename) {
    (void)data;
    (void)filename;
}

}  // namespace kavri
