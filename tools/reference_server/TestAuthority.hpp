#pragma once

#include <string>
#include <vector>

namespace kavri::reference {

/// A throw-away certificate authority made at start-up, and one server certificate it signs
/// for a list of host names. Everything is PEM text; nothing touches the system's trust store.
struct TestAuthority {
    std::string caCertificatePem;
    std::string serverCertificatePem;
    std::string serverKeyPem;

    /// Throws std::runtime_error when OpenSSL fails.
    static TestAuthority generate(const std::vector<std::string>& hostNames);
};

}  // namespace kavri::reference
