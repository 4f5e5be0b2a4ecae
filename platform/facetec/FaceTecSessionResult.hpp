#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavri::platform {

/// How a face-liveness session (or one scan of it) ended. The values are the session's own
/// numbering; callers read them as plain integers.
namespace FaceTecSessionStatus {
/// A face scan was taken and is handed over with the result.
inline constexpr int sessionCompleted = 0;
/// The SDK was used before a successful initialisation.
inline constexpr int notInitialized = 1;
/// The user left the session with its cancel button.
inline constexpr int userCancelled = 2;
/// The session lost the camera or the foreground (another application, a call) and cannot go on.
inline constexpr int interrupted = 5;
/// The user closed the retry screen.
inline constexpr int closedOnRetry = 8;
}  // namespace FaceTecSessionStatus

/// What the session hands its processor for one scan: a status and, after a completed scan, the
/// face scan (raw and as Base64 text) and the audit trail of camera pictures, each a Base64 JPEG.
class FaceTecSessionResult {
public:
    FaceTecSessionResult(int status, std::optional<std::vector<uint8_t>> faceScan,
                         std::optional<std::vector<std::string>> auditTrailCompressedBase64)
        : status_(status), faceScan_(std::move(faceScan)), auditTrail_(std::move(auditTrailCompressedBase64)) {}

    int status() const { return status_; }
    const std::optional<std::vector<uint8_t>>& faceScan() const { return faceScan_; }
    /// The face scan as Base64 text; none without a face scan.
    std::optional<std::string> faceScanBase64() const;
    const std::optional<std::vector<std::string>>& auditTrailCompressedBase64() const { return auditTrail_; }

private:
    int status_;
    std::optional<std::vector<uint8_t>> faceScan_;
    std::optional<std::vector<std::string>> auditTrail_;
};

}  // namespace kavri::platform
