#pragma once

#include <string>

#include "platform/facetec/FaceTecCustomization.hpp"

namespace kavri {

/// Process-wide state of the vendor face-liveness SDK's use: the look the instruction screen
/// handed it last, and the face-scan encryption key it initialises the SDK with. Main thread
/// only.
class FaceTecGlobalState {
public:
    /// The vendor's defaults until the instruction screen stores its theme.
    static platform::FaceTecCustomization& currentCustomization();

    /// The PEM-encoded RSA public key the SDK encrypts face scans with. A setting, never built
    /// in: the host sets it, or the environment variable KAVRI_FACESCAN_ENCRYPTION_KEY holds it
    /// (read at the first use). Empty when neither did: the SDK then stays uninitialised.
    static const std::string& faceScanEncryptionKey();
    static void setFaceScanEncryptionKey(std::string pem);
};

}  // namespace kavri
