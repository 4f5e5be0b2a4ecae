#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "basics/KavriNetwork.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"

namespace kavri {

namespace Notifications {
inline const platform::NotificationName reachabilityFlagsChanged{"ReachabilityFlagsChanged"};
}  // namespace Notifications

/// Watches whether a host can be reached and over which kind of path. Posts
/// `reachabilityFlagsChanged` (object: the monitor) on the default notification centre when the
/// flags change: from "ReachabilityQueue" for the first check after start(), from the main queue
/// afterwards. Always owned by a std::shared_ptr (the scheduled checks hold it strongly).
///
/// The getters answer from the flags the provider resolved last (refresh() resolves them again)
/// and never wait for a name resolver: any thread, the main thread included.
class KavriReachability : public platform::Object, public std::enable_shared_from_this<KavriReachability> {
public:
    /// Throws KavriNetwork::Error::failedToCreateWith when the provider refuses the name.
    explicit KavriReachability(const std::string& hostname);
    /// A monitor of no host: reports no connection and never starts.
    KavriReachability();
    ~KavriReachability() override;

    /// Installs the callout and the queue and schedules a first flags check. Does nothing when
    /// stopped or already running. Throws failedToSetCallout / failedToSetDispatchQueue after
    /// stopping the monitor for good.
    void start();

    /// Has the provider resolve the host's flags again, off the calling thread; `done` then runs
    /// on the main queue, where the getters answer from that resolution. A stopped monitor has
    /// nothing to resolve: `done` runs on the next turn.
    void refresh(std::function<void()> done);

    bool isConnectedToNetwork() const;
    bool isReachableViaWiFi() const;
    KavriNetwork::Status status() const;

    std::optional<std::string> hostname() const { return hostname_; }
    bool isRunning() const;
    bool isReachableOnWWAN = true;
    bool isRunningOnDevice = true;
    platform::ReachabilityFlags reachabilityFlags() const;

    /// The provider's change callback: schedules a flags check on the main queue.
    void callout(platform::ReachabilityFlags flags);

private:
    void stopNotifier();
    void checkFlags();
    std::optional<platform::ReachabilityFlags> currentFlags() const;

    std::optional<std::string> hostname_;
    mutable platform::Mutex mutex_;
    bool isRunning_ GUARDED_BY(mutex_) = false;
    std::shared_ptr<platform::ReachabilityTarget> reachability_ GUARDED_BY(mutex_);
    platform::ReachabilityFlags reachabilityFlags_ GUARDED_BY(mutex_) = 0;
    std::unique_ptr<platform::DispatchQueue> reachabilitySerialQueue_;
};

}  // namespace kavri
