#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using SSL_CTX = struct ssl_ctx_st;

namespace kavri::platform {

/// Where a connection to a given host name really goes: an address and a port.
struct ConnectTarget {
    std::string address;
    uint16_t port = 0;
};

/// Process-wide settings of every TLS connection (REST and WebSocket alike).
///
/// - An extra CA file, trusted in addition to the system store (tests and the demo point it at
///   the reference server's own authority). Verification of chain, host name and SNI is never
///   switched off.
/// - Connect-to overrides: a host name whose connections go to another address and port, while
///   the TLS host name stays the original one, so that host-name verification stays meaningful.
///
/// Read from the environment when first used: KAVRI_CA_FILE (a PEM file) and KAVRI_CONNECT_TO
/// ("host=address:port" entries separated by commas). Callable from any thread.
class NetworkSettings {
public:
    static NetworkSettings& shared();

    std::string extraCaFile() const;
    void setExtraCaFile(std::string path);

    std::optional<ConnectTarget> connectTarget(const std::string& host) const;
    std::map<std::string, ConnectTarget> connectTargets() const;
    void setConnectTarget(const std::string& host, ConnectTarget target);
    void clearConnectTargets();

    /// Values of the build that the environment overrides with a value that is not empty:
    /// KAVRI_MAIN_DOMAIN and KAVRI_SECOND_DOMAIN complete the URLs of the environment table,
    /// KAVRI_START_CALL_TOKEN is the token of the start call's body. The environment is read at
    /// each call, so that each reader decides when it reads it (at its own first use).
    static std::string mainDomain();
    static std::string secondDomain();
    static std::string startCallToken();

    /// Parses one KAVRI_CONNECT_TO list; entries that do not parse are skipped.
    static std::map<std::string, ConnectTarget> parseConnectTargets(const std::string& text);

    /// Makes `context` trust the system store and the extra CA file (when set). The store is
    /// built once and shared while the file (name, time and size) stays the same: loading the
    /// system store takes long enough to matter on every connection. False when the extra file
    /// is set but cannot be loaded; the context then trusts the system store only.
    bool configureTrust(SSL_CTX* context) const;

private:
    NetworkSettings();
    mutable std::mutex mutex_;
    mutable std::mutex storeMutex_;
    mutable std::shared_ptr<void> store_;  // an X509_STORE
    mutable std::string storeKey_;
    mutable bool storeComplete_ = false;
    std::string extraCaFile_;
    std::map<std::string, ConnectTarget> connectTargets_;
};

}  // namespace kavri::platform
