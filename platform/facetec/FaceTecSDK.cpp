/*
 * Holds the process-wide SDK state behind one mutex: the look, the low-light look, the initialised
 * flag, the localisation texts and an optional session script. initialize() checks the key on the
 * global queue and can only set the flag; reset() is the only call that clears it.
 * createSessionVC() copies the script, look and flag under the lock into a new session screen, so
 * later setters do not change screens already made. Every getter returns a copy taken under the
 * lock.
 */
#include "platform/facetec/FaceTecSDK.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/facetec/FaceTecSessionViewController.hpp"

namespace kavri::platform {

namespace {

// Reads the text as a PEM public key from a read-only memory BIO and is true only when it parses
// and the key type is RSA. The key, null when parsing failed, and the BIO are both freed on every
// path after the BIO exists.
bool isRsaPublicKeyPem(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return false;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    const bool rsa = key != nullptr && EVP_PKEY_base_id(key) == EVP_PKEY_RSA;
    EVP_PKEY_free(key);
    BIO_free(bio);
    return rsa;
}

}  // namespace

FaceTecSDK& FaceTecSDK::sdk() {
    static FaceTecSDK instance;
    return instance;
}

void FaceTecSDK::setCustomization(const FaceTecCustomization& customization) {
    std::lock_guard guard(mutex_);
    customization_ = customization;
}

void FaceTecSDK::setLowLightCustomization(const std::optional<FaceTecCustomization>& customization) {
    std::lock_guard guard(mutex_);
    lowLightCustomization_ = customization;
}

void FaceTecSDK::initialize(const std::string& faceScanEncryptionKey, InitializeCompletion completion) {
    DispatchQueue::global().async([this, faceScanEncryptionKey, completion = std::move(completion)] {
        // Keys over 64 KiB are refused before parsing, which also keeps the int cast of the size
        // from overflowing.
        const bool valid = faceScanEncryptionKey.size() <= 64 * 1024 && isRsaPublicKeyPem(faceScanEncryptionKey);
        bool initialized = false;
        {
            std::lock_guard guard(mutex_);
            // An invalid key leaves whatever an earlier call set, so the completion reports the
            // flag after this call, not whether this key was valid.
            if (valid) initialized_ = true;
            initialized = initialized_;
        }
        // The completion runs outside the lock, so it may call back into the SDK without
        // deadlocking.
        if (completion) completion(initialized);
    });
}

void FaceTecSDK::configureLocalization(const std::string& table, const Bundle& bundle) {
    const auto path = bundle.pathForResource(table, "json");
    if (!path) return;
    std::ifstream file(*path);
    // Parsing without exceptions gives a discarded value for malformed JSON or an unreadable file,
    // which is not an object, so the old table stays.
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object()) return;
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) texts[key] = value.get<std::string>();
    }
    // The new table replaces the whole previous one, even when it has no string entries.
    std::lock_guard guard(mutex_);
    localization_ = std::move(texts);
}

std::shared_ptr<ViewController> FaceTecSDK::createSessionVC(
    const std::shared_ptr<FaceTecFaceScanProcessorDelegate>& faceScanProcessor) {
    if (!faceScanProcessor) return nullptr;
    std::lock_guard guard(mutex_);
    // The script is chosen now: a set script wins, else the environment is read anew for each
    // screen. The flag is the one at creation, so a later initialize does not help this screen.
    return std::make_shared<FaceTecSessionViewController>(
        faceScanProcessor, script_.value_or(FaceTecSessionScript::fromEnvironment()), customization_, initialized_);
}

void FaceTecSDK::setSessionScript(const FaceTecSessionScript& script) {
    std::lock_guard guard(mutex_);
    script_ = script;
}

FaceTecCustomization FaceTecSDK::customization() const {
    std::lock_guard guard(mutex_);
    return customization_;
}

std::optional<FaceTecCustomization> FaceTecSDK::lowLightCustomization() const {
    std::lock_guard guard(mutex_);
    return lowLightCustomization_;
}

bool FaceTecSDK::isInitialized() const {
    std::lock_guard guard(mutex_);
    return initialized_;
}

std::string FaceTecSDK::localizedString(const std::string& key) const {
    std::lock_guard guard(mutex_);
    auto found = localization_.find(key);
    // Before any table is configured, each key shows as its own text.
    return found != localization_.end() ? found->second : key;
}

void FaceTecSDK::reset() {
    // All fields are cleared under one lock, so no reader sees a half-reset state.
    std::lock_guard guard(mutex_);
    customization_ = FaceTecCustomization{};
    lowLightCustomization_.reset();
    initialized_ = false;
    localization_.clear();
    script_.reset();
}

}  // namespace kavri::platform
