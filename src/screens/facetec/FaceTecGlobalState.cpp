/*
 * Holds the vendor session's shared customization and face-scan key as function-local statics,
 * each built on first use.
 */
#include "screens/facetec/FaceTecGlobalState.hpp"

#include <cstdlib>

namespace kavri {

namespace {
std::string& storedKey() {
    // Runs once, at the first call; a later set overwrites the environment's value, which is never
    // read again.
    static std::string key = [] {
        const char* fromEnvironment = std::getenv("KAVRI_FACESCAN_ENCRYPTION_KEY");
        return std::string(fromEnvironment ? fromEnvironment : "");
    }();
    return key;
}
}  // namespace

platform::FaceTecCustomization& FaceTecGlobalState::currentCustomization() {
    static platform::FaceTecCustomization customization;
    return customization;
}

const std::string& FaceTecGlobalState::faceScanEncryptionKey() {
    return storedKey();
}

void FaceTecGlobalState::setFaceScanEncryptionKey(std::string pem) {
    storedKey() = std::move(pem);
}

}  // namespace kavri
