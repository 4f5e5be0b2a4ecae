#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavri::platform {

/// What the user does in a face-liveness session, step by step: the headless stand-in of the
/// person in front of the camera. A session runs the steps in order, `stepSeconds` apart on the
/// main queue:
/// - scan: a completed scan (status 0, face scan, `auditPictures` audit pictures, JPEG unless
///   `pngAudit`) is handed to the processor.
///   Succeed ends the session; retry goes on with the next step; cancel ends the session.
/// - cancelScan: a scan result with `status` and without face scan is handed over; whatever the
///   answer, the session ends after it.
/// - close: the session ends without handing anything over.
/// After a retry with no step left the user closes the retry screen: the session ends.
struct FaceTecSessionScript {
    struct Step {
        enum class Kind { scan, cancelScan, close };
        Kind kind = Kind::scan;
        /// The status of a cancelScan result.
        int status = 0;
        /// The audit pictures of a scan, and whether they are PNG rather than JPEG.
        int auditPictures = 6;
        bool pngAudit = false;
    };

    std::vector<Step> steps;
    /// Time the user takes for each step, in seconds.
    double stepSeconds = 1.0;

    /// One scan, expected to pass.
    static FaceTecSessionScript success();
    /// Two scans: the first expected to be sent back for a retry, the second to pass.
    static FaceTecSessionScript retryThenSuccess();
    /// A scan result with `status` (2 cancelled, 5 interrupted, 8 closed on retry) and no face scan.
    static FaceTecSessionScript cancel(int status);
    /// The user leaves before any scan.
    static FaceTecSessionScript closedBeforeScan();

    /// The script of a name: "success", "retry_then_success", "cancel_2", "cancel_5", "cancel_8"
    /// or "closed_before_scan"; none for any other name.
    static std::optional<FaceTecSessionScript> named(const std::string& name);
    /// The script named by the environment variable KAVRI_FACETEC_SESSION; success when it is
    /// unset or names no script.
    static FaceTecSessionScript fromEnvironment();
};

}  // namespace kavri::platform
