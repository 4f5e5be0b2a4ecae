/*
 * Implements the reachability monitor over the platform's flags provider. start() installs a
 * callout that holds the monitor weakly, sets the serial queue and asks for a first resolution,
 * whose check runs on that queue; later changes reach callout(), which schedules checkFlags() on
 * the main queue. checkFlags() stores the flags under the mutex and posts reachabilityFlagsChanged
 * only when they differ from the stored ones. Each method copies the target pointer under the
 * mutex and calls the provider outside it, so stopNotifier() can clear the target while another
 * thread still uses its copy.
 */
#include "basics/KavriReachability.hpp"

namespace kavri {

using platform::ReachabilityFlags;
namespace Flag = platform::ReachabilityFlag;

KavriReachability::KavriReachability(const std::string& hostname)
    : reachabilitySerialQueue_(std::make_unique<platform::DispatchQueue>("ReachabilityQueue")) {
    reachability_ = platform::ReachabilityFlagsProvider::current()->createWithName(hostname);
    // When the provider returns no target, construction fails and hostname_ is never set.
    if (!reachability_) throw KavriNetwork::Error::failedToCreateWith(hostname);
    hostname_ = hostname;
    isReachableOnWWAN = true;
}

KavriReachability::KavriReachability()
    : reachabilitySerialQueue_(std::make_unique<platform::DispatchQueue>("ReachabilityQueue")) {}

KavriReachability::~KavriReachability() {
    stopNotifier();
}

void KavriReachability::start() {
    std::shared_ptr<platform::ReachabilityTarget> target;
    {
        platform::MutexLock lock(mutex_);
        // A monitor without a host or already stopped has no target and stays idle; a second
        // start() also returns here.
        if (!reachability_ || isRunning_) return;
        target = reachability_;
    }
    // The callout holds the monitor weakly, as the platform's context pointer does not retain.
    std::weak_ptr<KavriReachability> weak = weak_from_this();
    if (!target->setCallout([weak](ReachabilityFlags flags) {
            if (auto self = weak.lock()) self->callout(flags);
        })) {
        // Stopping clears the target, so after this failure the monitor can never be started
        // again.
        stopNotifier();
        throw KavriNetwork::Error::failedToSetCallout();
    }
    if (!target->setQueue(reachabilitySerialQueue_.get())) {
        stopNotifier();
        throw KavriNetwork::Error::failedToSetDispatchQueue();
    }
    // The first check reads flags resolved after the start.
    target->refresh(
        [self = shared_from_this()] { self->reachabilitySerialQueue_->async([self] { self->checkFlags(); }); });
    // Set only once both the callout and the queue have been installed.
    platform::MutexLock lock(mutex_);
    isRunning_ = true;
}

void KavriReachability::stopNotifier() {
    std::shared_ptr<platform::ReachabilityTarget> target;
    {
        platform::MutexLock lock(mutex_);
        // After this move a concurrent start() or getter sees no target; the callout and queue are
        // removed outside the lock.
        target = std::move(reachability_);
        reachability_.reset();
        isRunning_ = false;
    }
    if (target) {
        target->setCallout(nullptr);
        target->setQueue(nullptr);
    }
}

void KavriReachability::refresh(std::function<void()> done) {
    std::shared_ptr<platform::ReachabilityTarget> target;
    {
        platform::MutexLock lock(mutex_);
        target = reachability_;
    }
    auto onMain = [done = std::move(done)] { platform::DispatchQueue::main().async(done); };
    // Without a target `done` still goes through the main queue, so it never runs inside this
    // call.
    if (!target) {
        onMain();
        return;
    }
    target->refresh(std::move(onMain));
}

void KavriReachability::callout(ReachabilityFlags) {
    // The flags handed in are not used: the check reads them again on the main queue (the
    // provider has them from the resolution that called this).
    platform::DispatchQueue::main().async([self = shared_from_this()] { self->checkFlags(); });
}

void KavriReachability::checkFlags() {
    auto flags = currentFlags();
    if (!flags) return;
    {
        platform::MutexLock lock(mutex_);
        // Unchanged flags post nothing, so repeated callouts for the same state stay silent; the
        // stored flags start at 0.
        if (*flags == reachabilityFlags_) return;
        reachabilityFlags_ = *flags;
    }
    platform::NotificationCenter::defaultCenter().post(Notifications::reachabilityFlagsChanged, shared_from_this());
}

std::optional<ReachabilityFlags> KavriReachability::currentFlags() const {
    std::shared_ptr<platform::ReachabilityTarget> target;
    {
        platform::MutexLock lock(mutex_);
        target = reachability_;
    }
    if (!target) return std::nullopt;
    return target->flags();
}

bool KavriReachability::isConnectedToNetwork() const {
    auto flags = currentFlags();
    // Each test reads the flags again, so a resolution between reads can change the answer.
    // Example: reachable with transientConnection and connectionRequired gives false; reachable
    // with isWWAN on a device gives isReachableOnWWAN.
    if (!flags || (*flags & Flag::reachable) == 0) return false;
    flags = currentFlags();
    if (flags && (*flags & Flag::transientConnection) != 0 && (*flags & Flag::connectionRequired) != 0) return false;
    if (!isRunningOnDevice) return true;
    flags = currentFlags();
    if (flags && (*flags & Flag::isWWAN) != 0) return isReachableOnWWAN;
    return true;
}

bool KavriReachability::isReachableViaWiFi() const {
    auto flags = currentFlags();
    if (!flags || (*flags & Flag::reachable) == 0) return false;
    if (!isRunningOnDevice) return false;
    flags = currentFlags();
    // If the target was cleared between the two reads, the answer is Wi-Fi.
    if (!flags) return true;
    return (*flags & Flag::isWWAN) == 0;
}

KavriNetwork::Status KavriReachability::status() const {
    if (!isConnectedToNetwork()) return KavriNetwork::Status::unreachable;
    if (isReachableViaWiFi()) return KavriNetwork::Status::wifi;
    // Off a device a connected monitor still ends here as unreachable, because
    // isReachableViaWiFi() returns false there.
    if (isRunningOnDevice) return KavriNetwork::Status::wwan;
    return KavriNetwork::Status::unreachable;
}

bool KavriReachability::isRunning() const {
    platform::MutexLock lock(mutex_);
    return isRunning_;
}

ReachabilityFlags KavriReachability::reachabilityFlags() const {
    platform::MutexLock lock(mutex_);
    return reachabilityFlags_;
}

}  // namespace kavri
