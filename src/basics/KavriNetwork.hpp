/*
 * Groups the framework's reachability pieces in one class used as a namespace: a function-local
 * static that holds the current monitor, an error type whose factory functions each name the
 * monitor step that failed and carry the host name or address involved, and a connection status
 * with its raw strings. Callers read and replace the monitor through the returned reference.
 */
#pragma once

#include <netinet/in.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kavri {

class KavriReachability;

/// Namespace of the framework's network reachability: the current monitor, its errors and the
/// connection status.
class KavriNetwork {
public:
    /// The framework's current monitor; replaced at each start of the entry object.
    static std::shared_ptr<KavriReachability>& reachability() {
        // Created on the first call and shared by every caller; it stays empty until a monitor is
        // assigned through the returned reference.
        static std::shared_ptr<KavriReachability> monitor;
        return monitor;
    }

    /// Failures of the monitor.
    class Error : public std::runtime_error {
    public:
        enum class Kind { failedToCreateWith, failedToInitializeWith, failedToSetCallout, failedToSetDispatchQueue };

        static Error failedToCreateWith(const std::string& hostname) {
            return Error(Kind::failedToCreateWith, "failedToCreateWith(" + hostname + ")", hostname, {});
        }
        static Error failedToInitializeWith(const sockaddr_in& address) {
            return Error(Kind::failedToInitializeWith, "failedToInitializeWith", {}, address);
        }
        static Error failedToSetCallout() { return Error(Kind::failedToSetCallout, "failedToSetCallout", {}, {}); }
        static Error failedToSetDispatchQueue() {
            return Error(Kind::failedToSetDispatchQueue, "failedToSetDispatchQueue", {}, {});
        }

        Kind kind() const { return kind_; }
        const std::string& hostname() const { return hostname_; }
        const sockaddr_in& address() const { return address_; }

    private:
        // Private, so errors come only from the factories; one with no host name or address
        // carries an empty string and a zeroed sockaddr_in.
        Error(Kind kind, const std::string& text, std::string hostname, sockaddr_in address)
            : std::runtime_error(text), kind_(kind), hostname_(std::move(hostname)), address_(address) {}
        Kind kind_;
        std::string hostname_;
        sockaddr_in address_;
    };

    enum class Status { unreachable, wifi, wwan };
    static const char* rawValue(Status status) {
        switch (status) {
            case Status::unreachable: return "unreachable";
            case Status::wifi: return "wifi";
            case Status::wwan: return "wwan";
        }
        // Reached only by a value outside the three enumerators.
        return "unreachable";
    }
};

}  // namespace kavri
