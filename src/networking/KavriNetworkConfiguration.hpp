#pragma once

#include <memory>
#include <string>
#include <vector>

#include "networking/KavriEndpoint.hpp"

namespace kavri {

/// The fixed table of server environments and the lookups of an environment by ident token.
/// After construction the table is only read, so the lookups may run on any thread.
class KavriNetworkConfiguration {
public:
    /// The table over the build's domains, or KAVRI_MAIN_DOMAIN / KAVRI_SECOND_DOMAIN from the
    /// environment when set (read once, at first use).
    static KavriNetworkConfiguration& shared();
    /// The table over the given domains (tests and the reference server use this).
    KavriNetworkConfiguration(const std::string& mainDomain, const std::string& secondDomain);

    std::vector<std::shared_ptr<KavriEndpoint>> endpoints;

    /// The environment of a complete token: the first listed one whose prefix the token begins
    /// with and whose token length (dashes not counted) fits; production otherwise.
    std::shared_ptr<KavriEndpoint> endpointForToken(const std::string& identToken) const;
    /// The environment by which a token still being typed is formatted; production when no
    /// prefix fits.
    std::shared_ptr<KavriEndpoint> endpointForTokenBeingEntered(const std::string& identToken) const;
    /// Every host name of the table (production included), each once, in table order.
    std::vector<std::string> hostNames() const;

    /// Number of token characters, dashes not counted, that a pattern describes.
    static int expectedTokenLength(const std::string& pattern);

    static std::string buildMainDomain();
    static std::string buildSecondDomain();

private:
    std::shared_ptr<KavriEndpoint> liveEndpoint;
};

}  // namespace kavri
