#include "platform/network/NetworkSettings.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <charconv>
#include <cstdlib>

namespace kavri::platform {

NetworkSettings& NetworkSettings::shared() {
    static NetworkSettings settings;
    return settings;
}

NetworkSettings::NetworkSettings() {
    if (const char* file = std::getenv("KAVRI_CA_FILE")) extraCaFile_ = file;
    if (const char* list = std::getenv("KAVRI_CONNECT_TO")) connectTargets_ = parseConnectTargets(list);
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
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        auto equals = entry.find('=');
        auto colon = entry.rfind(':');
        if (equals == std::string::npos || colon == std::string::npos || colon < equals) continue;
        std::string host = entry.substr(0, equals);
        std::string address = entry.substr(equals + 1, colon - equals - 1);
        unsigned port = 0;
        const char* first = entry.data() + colon + 1;
        const char* last = entry.data() + entry.size();
        auto [ptr, ec] = std::from_chars(first, last, port);
        if (host.empty() || address.empty() || ec != std::errc() || ptr != last || port == 0 || port > 65535) continue;
        result[host] = ConnectTarget{address, static_cast<uint16_t>(port)};
    }
    return result;
}

bool NetworkSettings::configureTrust(SSL_CTX* context) const {
    SSL_CTX_set_default_verify_paths(context);
    std::string file = extraCaFile();
    if (file.empty()) return true;
    return X509_STORE_load_file(SSL_CTX_get_cert_store(context), file.c_str()) == 1;
}

}  // namespace kavri::platform
