/*
 * Builds the fixed table of server environments over two domains and picks an environment for an
 * ident token by its prefix and its length. The shared instance takes both domains from the
 * platform network settings once, on its first call. endpointForToken needs an exact length match
 * and keeps table order. endpointForTokenBeingEntered instead takes, among the prefix matches, the
 * shortest pattern that the typed length still fits. hostNames gathers the distinct hosts of every
 * REST and resource base.
 */
#include "networking/KavriNetworkConfiguration.hpp"

#include <algorithm>
#include <optional>

#include "networking/TokenCharacters.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri {
namespace {

std::shared_ptr<KavriEndpoint> makeEndpoint(const std::string& prefix, const std::string& domain,
                                            const std::string& word,
                                            std::optional<std::string> pattern = std::nullopt) {
    std::string host = word.empty() ? domain : word + "." + domain;
    return std::make_shared<KavriEndpoint>(prefix, "https://api." + host + "/", "https://ai." + host + "/",
                                           "wss://ai." + host + "/ws/v1", std::move(pattern));
}

}  // namespace

std::string KavriNetworkConfiguration::buildMainDomain() {
    return platform::NetworkSettings::mainDomain();
}

std::string KavriNetworkConfiguration::buildSecondDomain() {
    return platform::NetworkSettings::secondDomain();
}

KavriNetworkConfiguration& KavriNetworkConfiguration::shared() {
    // Function-local static: the language builds it once, on the first call, and that
    // initialisation is thread-safe.
    static KavriNetworkConfiguration configuration(buildMainDomain(), buildSecondDomain());
    return configuration;
}

KavriNetworkConfiguration::KavriNetworkConfiguration(const std::string& mainDomain, const std::string& secondDomain) {
    // Pattern of the second domain's tokens. Entries that are given none get the endpoint's
    // default ".{3}-.{5}$", which describes 8 characters against this one's 11.
    const std::string longPattern = ".{3}-.{6}-.{2}$";
    // Order matters, because endpointForToken returns the first match. Two entries share the
    // prefix "TST", and only the token length tells them apart: 8 characters for the main domain,
    // 11 for the second.
    endpoints = {
        makeEndpoint("DEV", mainDomain, "dev"),
        makeEndpoint("TST", mainDomain, "test"),
        makeEndpoint("TS3", mainDomain, "test3"),
        makeEndpoint("DV0", mainDomain, "dev0"),
        makeEndpoint("DV1", mainDomain, "dev1"),
        makeEndpoint("DV2", mainDomain, "dev2"),
        makeEndpoint("DV3", mainDomain, "dev3"),
        makeEndpoint("DV4", mainDomain, "dev4"),
        makeEndpoint("DV5", mainDomain, "dev5"),
        makeEndpoint("SG1", mainDomain, "staging1"),
        makeEndpoint("INT", secondDomain, "", longPattern),
        makeEndpoint("TST", secondDomain, "test", longPattern),
    };
    // Production has an empty prefix, the bare main domain and the default pattern. It is kept out
    // of endpoints, so the empty prefix never matches by itself; it is only the fallback.
    liveEndpoint = makeEndpoint("", mainDomain, "");
}

int KavriNetworkConfiguration::expectedTokenLength(const std::string& pattern) {
    return static_cast<int>(TokenCharacters::length(pattern));
}

std::shared_ptr<KavriEndpoint> KavriNetworkConfiguration::endpointForToken(const std::string& identToken) const {
    // Dashes are not counted, so "TST-ABCDE" and "TSTABCDE" both count 8.
    const size_t length = TokenCharacters::countWithoutDashes(identToken);
    for (const auto& endpoint : endpoints) {
        if (identToken.starts_with(endpoint->prefix) &&
            static_cast<size_t>(expectedTokenLength(endpoint->pattern)) == length) {
            return endpoint;
        }
    }
    return liveEndpoint;
}

std::shared_ptr<KavriEndpoint> KavriNetworkConfiguration::endpointForTokenBeingEntered(
    const std::string& identToken) const {
    const size_t length = TokenCharacters::countWithoutDashes(identToken);
    std::vector<std::shared_ptr<KavriEndpoint>> candidates;
    for (const auto& endpoint : endpoints) {
        if (identToken.starts_with(endpoint->prefix)) candidates.push_back(endpoint);
    }
    // No entry's prefix fits what has been typed so far.
    if (candidates.empty()) return liveEndpoint;
    // stable_sort keeps table order among patterns of equal length, so the earlier of two
    // same-length candidates still wins.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return expectedTokenLength(a->pattern) < expectedTokenLength(b->pattern);
    });
    for (const auto& candidate : candidates) {
        // Picks the first candidate long enough for the typed text. For example, "TST" followed by
        // 7 more characters counts 10: that skips the 8-character main-domain pattern and takes
        // the 11-character one.
        if (static_cast<size_t>(expectedTokenLength(candidate->pattern)) >= length) return candidate;
    }
    // The typed text is longer than every candidate pattern, so the longest pattern is used.
    return candidates.back();
}

std::vector<std::string> KavriNetworkConfiguration::hostNames() const {
    std::vector<std::string> hosts;
    auto add = [&hosts](const std::string& url) {
        const auto parsed = platform::URL::fromString(url);
        // URLs that fail to parse or have no host are skipped. The linear find keeps only the
        // first occurrence, so the order follows the table with production last.
        const auto host = parsed ? parsed->host() : std::nullopt;
        if (host && std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) hosts.push_back(*host);
    };
    for (const auto& endpoint : endpoints) {
        add(endpoint->api);
        add(endpoint->ai);
    }
    add(liveEndpoint->api);
    add(liveEndpoint->ai);
    return hosts;
}

}  // namespace kavri
