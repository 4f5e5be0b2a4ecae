/*
 * Adds the Base64 form of the face scan, encoded anew on each call.
 */
#include "platform/facetec/FaceTecSessionResult.hpp"

#include "platform/foundation/Base64.hpp"

namespace kavri::platform {

std::optional<std::string> FaceTecSessionResult::faceScanBase64() const {
    if (!faceScan_) return std::nullopt;
    return Base64::encode(*faceScan_);
}

}  // namespace kavri::platform
