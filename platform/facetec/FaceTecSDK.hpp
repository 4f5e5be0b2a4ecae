#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/facetec/FaceTecCustomization.hpp"
#include "platform/facetec/FaceTecFaceScanProcessorDelegate.hpp"
#include "platform/facetec/FaceTecSessionScript.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

/// The face-liveness SDK as the framework uses it: one process-wide object that takes the
/// session look, is initialised with the face-scan encryption key, takes a localisation table
/// and makes session screens that hand their scans to a processor.
///
/// Headless stand-in: a session screen does not film anyone; it plays a FaceTecSessionScript
/// (what the user does) against its processor. The script is the one given to
/// setSessionScript(), else the one KAVRI_FACETEC_SESSION names (FaceTecSessionScript::
/// fromEnvironment()), read when the session screen is made.
///
/// Threads: the completion of initialize() runs on the global queue; everything else is meant
/// for the main thread, but the state is guarded so that any thread may read it.
class FaceTecSDK {
public:
    using InitializeCompletion = std::function<void(bool success)>;

    static FaceTecSDK& sdk();

    /// The look of the following sessions (copied).
    void setCustomization(const FaceTecCustomization& customization);
    /// The look in low light; none uses the normal look in low light too.
    void setLowLightCustomization(const std::optional<FaceTecCustomization>& customization);
    /// Checks the face-scan encryption key, a PEM-encoded RSA public key, and reports on the
    /// global queue whether the SDK is now usable. A key that does not parse leaves the SDK
    /// uninitialised (or as a previous successful initialisation left it).
    void initialize(const std::string& faceScanEncryptionKey, InitializeCompletion completion);
    /// Takes the texts of the session screens from the JSON table "<table>.json" of `bundle`
    /// (an object of key to text); a missing or malformed table leaves the built-in texts.
    void configureLocalization(const std::string& table, const Bundle& bundle);
    /// A session screen that hands its scans to `faceScanProcessor` once it has appeared. Without
    /// a successful initialisation the session ends at once, with nothing handed over.
    std::shared_ptr<ViewController> createSessionVC(
        const std::shared_ptr<FaceTecFaceScanProcessorDelegate>& faceScanProcessor);

    /// What the user does in the sessions made from now on.
    void setSessionScript(const FaceTecSessionScript& script);

    FaceTecCustomization customization() const;
    std::optional<FaceTecCustomization> lowLightCustomization() const;
    bool isInitialized() const;
    /// A text of the session screens: the localisation table's entry, else `key` itself.
    std::string localizedString(const std::string& key) const;

    /// Back to the state of a new process: defaults, uninitialised, no table, no script.
    void reset();

private:
    FaceTecSDK() = default;

    mutable std::mutex mutex_;
    FaceTecCustomization customization_;
    std::optional<FaceTecCustomization> lowLightCustomization_;
    bool initialized_ = false;
    std::map<std::string, std::string> localization_;
    std::optional<FaceTecSessionScript> script_;
};

}  // namespace kavri::platform
