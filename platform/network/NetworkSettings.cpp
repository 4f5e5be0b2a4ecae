/*
 * Holds the process-wide TLS settings in one lazily built instance whose constructor reads
 * KAVRI_CA_FILE and KAVRI_CONNECT_TO once, on the first call to shared(). Accessors copy the CA
 * path and the connect-to map under mutex_, while configureTrust builds an X509 store under its
 * own storeMutex_ and reuses it until the extra file's path, modification time or size changes.
 */
#include "platform/network/NetworkSettings.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace kavri::platform {

namespace {

// An unset variable and one set to the empty string both give the fallback.
std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

NetworkSettings& NetworkSettings::shared() {
    static NetworkSettings settings;
    return settings;
}

NetworkSettings::NetworkSettings() {
    if (const char* file = std::getenv("KAVRI_CA_FILE")) extraCaFile_ = file;
    if (const char* list = std::getenv("KAVRI_CONNECT_TO")) connectTargets_ = parseConnectTargets(list);
}

std::string NetworkSettings::mainDomain() {
    return environmentOr("KAVRI_MAIN_DOMAIN", KAVRI_MAIN_DOMAIN);
}

std::string NetworkSettings::secondDomain() {
    return environmentOr("KAVRI_SECOND_DOMAIN", KAVRI_SECOND_DOMAIN);
}

std::string NetworkSettings::startCallToken() {
    return environmentOr("KAVRI_START_CALL_TOKEN", KAVRI_START_CALL_TOKEN);
}

std::string NetworkSettings::extraCaFile() const {
    std::lock_guard lock(mutex_);
    return extraCaFile_;
}

void NetworkSettings::setExtraCaFile(std::string path) {
    std::lock_guard lock(mutex_);
    extraCaFile_ = std::move(path);
}

std::optional<ConnectTarget> NetworkSettings::connectTarget(const std::string& host) const {
    std::lock_guard lock(mutex_);
    auto found = connectTargets_.find(host);
    if (found == connectTargets_.end()) return std::nullopt;
    return found->second;
}

std::map<std::string, ConnectTarget> NetworkSettings::connectTargets() const {
    std::lock_guard lock(mutex_);
    return connectTargets_;
}

void NetworkSettings::setConnectTarget(const std::string& host, ConnectTarget target) {
    std::lock_guard lock(mutex_);
    connectTargets_[host] = std::move(target);
}

void NetworkSettings::clearConnectTargets() {
    std::lock_guard lock(mutex_);
    connectTargets_.clear();
}

std::map<std::string, ConnectTarget> NetworkSettings::parseConnectTargets(const std::string& text) {
    std::map<std::string, ConnectTarget> result;
    size_t start = 0;
    // Using <= lets the entry after the last comma, and an empty text, run once; empty entries
    // have no '=' and are skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        auto equals = entry.find('=');
        // The last colon splits address from port, so "h=a:b:443" gives host "h", address "a:b"
        // and port 443; "a:b=c" has its only colon before the '=' and is skipped.
        auto colon = entry.rfind(':');
        if (equals == std::string::npos || colon == std::string::npos || colon < equals) continue;
        std::string host = entry.substr(0, equals);
        std::string address = entry.substr(equals + 1, colon - equals - 1);
        unsigned port = 0;
        const char* first = entry.data() + colon + 1;
        const char* last = entry.data() + entry.size();
        auto [ptr, ec] = std::from_chars(first, last, port);
        if (host.empty() || address.empty() || ec != std::errc() || ptr != last || port == 0 || port > 65535) continue;
        // A host listed twice keeps its last valid entry.
        result[host] = ConnectTarget{address, static_cast<uint16_t>(port)};
    }
    return result;
}

bool NetworkSettings::configureTrust(SSL_CTX* context) const {
    std::string file = extraCaFile();
    std::string key = file;
    if (!file.empty()) {
        std::error_code ignored;
        // With an error code both calls return a fixed sentinel, so a missing file still gives a
        // stable key; any change in path, time or size gives a new key and so a new store.
        auto changed = std::filesystem::last_write_time(file, ignored).time_since_epoch().count();
        key += "@" + std::to_string(changed) + ":" + std::to_string(std::filesystem::file_size(file, ignored));
    }
    std::lock_guard lock(storeMutex_);
    if (!store_ || key != storeKey_) {
        X509_STORE* store = X509_STORE_new();
        X509_STORE_set_default_paths(store);
        // A failed load keeps the store with the system paths only and records the failure, which
        // is returned on every call until the key changes.
        storeComplete_ = file.empty() || X509_STORE_load_file(store, file.c_str()) == 1;
        store_ = std::shared_ptr<void>(store, [](void* p) { X509_STORE_free(static_cast<X509_STORE*>(p)); });
        storeKey_ = key;
    }
    // set1 takes its own reference on the store, so replacing store_ later does not free a store
    // that a live context still uses.
    SSL_CTX_set1_cert_store(context, static_cast<X509_STORE*>(store_.get()));
    return storeComplete_;
}

}  // namespace kavri::platform
