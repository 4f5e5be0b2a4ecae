#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kavri::platform {

class DispatchQueue;

/// Flag bits of a reachability answer.
using ReachabilityFlags = uint32_t;
namespace ReachabilityFlag {
inline constexpr ReachabilityFlags transientConnection = 0x1;
inline constexpr ReachabilityFlags reachable = 0x2;
inline constexpr ReachabilityFlags connectionRequired = 0x4;
inline constexpr ReachabilityFlags isWWAN = 0x40000;
}  // namespace ReachabilityFlag

/// Reachability of one host name: its flags and a change callback on a queue.
class ReachabilityTarget {
public:
    using Callout = std::function<void(ReachabilityFlags)>;
    virtual ~ReachabilityTarget() = default;
    /// The flags as the last resolution found them, or nothing when they could not be determined
    /// or no resolution has ended yet. Never waits for a name resolver: any thread, the main
    /// thread included.
    virtual std::optional<ReachabilityFlags> flags() = 0;
    /// Resolves the flags again off the calling thread, on the provider's own queue, and then
    /// calls `done` there; flags() answers from that resolution by then. A provider that knows
    /// its flags without resolving anything may call `done` at once.
    virtual void refresh(std::function<void()> done) = 0;
    /// Installs (or, with an empty callout, removes) the change callback. False when refused.
    virtual bool setCallout(Callout callout) = 0;
    /// Sets (or, with nullptr, removes) the queue the callout runs on. False when refused.
    virtual bool setQueue(DispatchQueue* queue) = 0;
};

/// Makes reachability targets. The process-wide provider is the host one unless a test
/// installed a fake.
class ReachabilityFlagsProvider {
public:
    virtual ~ReachabilityFlagsProvider() = default;
    /// Nothing when the host name is refused.
    virtual std::shared_ptr<ReachabilityTarget> createWithName(const std::string& hostname) = 0;

    static std::shared_ptr<ReachabilityFlagsProvider> current();
    /// nullptr restores the host provider.
    static void setCurrent(std::shared_ptr<ReachabilityFlagsProvider> provider);
};

/// Linux: a host is reachable when its name resolves and the system has a route to one of its
/// addresses (a connected UDP socket, which sends nothing). A name with a connect-to override
/// (NetworkSettings) is judged by the address its connections go to. Linux tells wired from wireless
/// paths apart, not mobile data, so the WWAN bit is never set.
///
/// Names are resolved only on the provider's own serial queue ("ReachabilityResolverQueue"): a
/// resolver may take seconds to answer, and nothing may wait for it on the main thread. A request
/// to refresh that finds a resolution still queued joins it. Changes are found by resolving again
/// every `recheckIntervalSeconds` while a callout and a queue are installed; any resolution whose
/// answer differs from the one before calls the callout on its queue.
class HostReachabilityProvider final : public ReachabilityFlagsProvider {
public:
    static constexpr double recheckIntervalSeconds = 10.0;
    std::shared_ptr<ReachabilityTarget> createWithName(const std::string& hostname) override;
    /// A name is refused when it is empty, longer than 253 characters or holds characters other
    /// than letters, digits, '-', '.' and ':'.
    static bool isAcceptableHostname(const std::string& hostname);
};

/// A provider for tests: flags set per host name, refused names, refused callouts and queues,
/// and changes fired on request. It knows its flags without resolving: flags() answers the flags
/// set now and refresh() calls its `done` at once.
class FakeReachabilityFlagsProvider final : public ReachabilityFlagsProvider {
public:
    FakeReachabilityFlagsProvider();
    std::shared_ptr<ReachabilityTarget> createWithName(const std::string& hostname) override;

    /// nullopt makes the flags unreadable.
    void setFlags(const std::string& hostname, std::optional<ReachabilityFlags> flags);
    void refuseName(const std::string& hostname);
    void setRefuseCallout(bool refuse);
    void setRefuseQueue(bool refuse);
    /// Calls the installed callout of the host's targets on their queue, as a change would.
    void fireChange(const std::string& hostname);
    /// Targets whose callout is installed now.
    size_t activeCallouts() const;

private:
    struct State;
    class Target;
    std::shared_ptr<State> state_;
};

}  // namespace kavri::platform
