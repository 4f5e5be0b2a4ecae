/*
 * Reports whether host names can be reached, through a replaceable process-wide provider that
 * defaults to HostReachabilityProvider. A HostTarget resolves its name on a dedicated queue,
 * checks with UDP connects whether the kernel has a route, keeps the last answer and posts the
 * callout on the given queue when it changes; while both a callout and a queue are set it rechecks
 * on a timer, one chain of checks per generation. FakeReachabilityFlagsProvider hands out targets
 * whose flags, refusals and notifications are set by hand through state they share with it.
 */
#include "platform/network/ReachabilityFlagsProvider.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Characters.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri::platform {
namespace {

// Guards the installed provider, so that current() and setCurrent() never interleave.
std::mutex& providerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ReachabilityFlagsProvider>& installedProvider() {
    static std::shared_ptr<ReachabilityFlagsProvider> provider;
    return provider;
}

// True when the kernel has a route to one of the addresses; a UDP connect sends nothing.
bool hasRouteTo(const addrinfo* addresses) {
    for (const addrinfo* entry = addresses; entry != nullptr; entry = entry->ai_next) {
        // Each address is tried in turn; a socket that cannot be created or a connect that fails
        // moves on to the next.
        int fd = ::socket(entry->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        bool routed = ::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0;
        ::close(fd);
        if (routed) return true;
    }
    return false;
}

// The provider's own queue: every name of every host target is resolved here, never on the
// caller's thread. Lives for the process (a resolution may still run at exit).
DispatchQueue& resolverQueue() {
    static DispatchQueue* queue = new DispatchQueue("ReachabilityResolverQueue");
    return *queue;
}

// Resolves the name and looks for a route: may wait for the system's resolver.
std::optional<ReachabilityFlags> resolveFlags(const std::string& hostname) {
    // A name whose connections are redirected is as reachable as the address they go to.
    const auto redirected = NetworkSettings::shared().connectTarget(hostname);
    // Only a connect target's address is resolved; its port plays no part, since the lookup always
    // uses port 443.
    const std::string& name = redirected ? redirected->address : hostname;
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* addresses = nullptr;
    int result = ::getaddrinfo(name.c_str(), "443", &hints, &addresses);
    // Temporary or local failures give no answer (nullopt), leaving the flags unknown; any other
    // error, an unknown name say, means not reachable.
    if (result == EAI_AGAIN || result == EAI_SYSTEM || result == EAI_MEMORY) return std::nullopt;
    if (result != 0) return ReachabilityFlags{0};
    bool routed = hasRouteTo(addresses);
    ::freeaddrinfo(addresses);
    return routed ? ReachabilityFlag::reachable : ReachabilityFlags{0};
}

class HostTarget final : public ReachabilityTarget, public std::enable_shared_from_this<HostTarget> {
public:
    explicit HostTarget(std::string hostname) : hostname_(std::move(hostname)) {}

    // nullopt until the first resolution ends, and again after one that ends in a temporary
    // failure.
    std::optional<ReachabilityFlags> flags() override {
        std::lock_guard lock(mutex_);
        return resolved_;
    }

    // Requests are merged: three calls made before the queued resolution starts share that one
    // resolution, and their three done functions run after it.
    void refresh(std::function<void()> done) override {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(done));
            // A resolution queued and not yet begun starts after this request: it answers it too.
            if (resolutionQueued_) return;
            resolutionQueued_ = true;
        }
        resolverQueue().async([self = shared_from_this()] { self->resolveForWaiting(); });
    }

    bool setCallout(Callout callout) override {
        std::lock_guard lock(mutex_);
        callout_ = std::move(callout);
        restartChecks();
        return true;
    }

    bool setQueue(DispatchQueue* queue) override {
        std::lock_guard lock(mutex_);
        queue_ = queue;
        restartChecks();
        return true;
    }

private:
    // On the resolver queue.
    void resolveForWaiting() {
        std::vector<std::function<void()>> answered;
        {
            std::lock_guard lock(mutex_);
            // Cleared before resolving, so a refresh that arrives during the lookup queues a new
            // one instead of being answered by a lookup that began before it.
            resolutionQueued_ = false;
            answered.swap(waiting_);
        }
        resolve();
        for (auto& done : answered) done();
    }

    // On the resolver queue: keeps the answer and tells the callout when it changed.
    void resolve() {
        const auto now = resolveFlags(hostname_);
        std::lock_guard lock(mutex_);
        // The callout hears only of changes; an unknown answer reaches it as flags 0.
        if (now == resolved_) return;
        resolved_ = now;
        // Posted with mutex_ held: setQueue(nullptr) waits for it, so the queue still exists.
        if (callout_ && queue_ != nullptr)
            queue_->async([callout = callout_, flags = now.value_or(0)] { callout(flags); });
    }

    // Called with mutex_ held. Each generation of checks stops as soon as a newer one begins or
    // the callout or the queue is removed.
    void restartChecks() {
        // A new generation makes each pending check of an older one stop when it runs: with a
        // queue set, setCallout starts generation 1, a later setQueue starts generation 2, and
        // generation 1's timer then finds itself stale and schedules nothing.
        ++generation_;
        if (!callout_ || queue_ == nullptr) return;
        scheduleCheck(generation_);
    }

    // Called with mutex_ held.
    void scheduleCheck(uint64_t generation) {
        // The timer holds only a weak pointer, so a pending check neither keeps a released target
        // alive nor runs after it is gone.
        std::weak_ptr<HostTarget> weak = weak_from_this();
        resolverQueue().asyncAfter(seconds(HostReachabilityProvider::recheckIntervalSeconds), [weak, generation] {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) return;
            self->resolve();
            std::lock_guard lock(self->mutex_);
            // The generation is checked again after resolve, since a restart may have happened
            // while the lock was released.
            if (generation == self->generation_) self->scheduleCheck(generation);
        });
    }

    bool isCurrent(uint64_t generation) {
        std::lock_guard lock(mutex_);
        return generation == generation_;
    }

    const std::string hostname_;
    std::mutex mutex_;
    std::optional<ReachabilityFlags> resolved_;
    std::vector<std::function<void()>> waiting_;
    bool resolutionQueued_ = false;
    Callout callout_;
    DispatchQueue* queue_ = nullptr;
    uint64_t generation_ = 0;
};

}  // namespace

std::shared_ptr<ReachabilityFlagsProvider> ReachabilityFlagsProvider::current() {
    std::lock_guard lock(providerMutex());
    // Created lazily on first use, and again after setCurrent(nullptr).
    if (!installedProvider()) installedProvider() = std::make_shared<HostReachabilityProvider>();
    return installedProvider();
}

void ReachabilityFlagsProvider::setCurrent(std::shared_ptr<ReachabilityFlagsProvider> provider) {
    std::lock_guard lock(providerMutex());
    installedProvider() = std::move(provider);
}

bool HostReachabilityProvider::isAcceptableHostname(const std::string& hostname) {
    // 253 characters is the longest DNS name in text form.
    if (hostname.empty() || hostname.size() > 253) return false;
    for (char c : hostname) {
        bool allowed =
            Characters::isAsciiAlphanumeric(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':';
        if (!allowed) return false;
    }
    return true;
}

std::shared_ptr<ReachabilityTarget> HostReachabilityProvider::createWithName(const std::string& hostname) {
    if (!isAcceptableHostname(hostname)) return nullptr;
    return std::make_shared<HostTarget>(hostname);
}

// Shared by the fake provider and every target it creates, so targets stay usable after the
// provider is gone; targets holds weak pointers whose expired entries are skipped, never removed.
struct FakeReachabilityFlagsProvider::State {
    std::mutex mutex;
    std::map<std::string, std::optional<ReachabilityFlags>> flags;
    std::set<std::string> refusedNames;
    bool refuseCallout = false;
    bool refuseQueue = false;
    std::vector<std::weak_ptr<Target>> targets;
};

class FakeReachabilityFlagsProvider::Target final : public ReachabilityTarget {
public:
    Target(std::shared_ptr<State> state, std::string hostname)
        : state_(std::move(state)), hostname_(std::move(hostname)) {}

    std::optional<ReachabilityFlags> flags() override {
        std::lock_guard lock(state_->mutex);
        auto found = state_->flags.find(hostname_);
        // A host never given flags reads as not reachable (0), while setFlags with nullopt makes
        // it read as unknown.
        return found == state_->flags.end() ? std::optional<ReachabilityFlags>(0) : found->second;
    }
    bool setCallout(Callout callout) override {
        std::lock_guard lock(state_->mutex);
        // Only setting a callout can be refused; clearing one always succeeds, and setQueue
        // follows the same rule.
        if (callout && state_->refuseCallout) return false;
        callout_ = std::move(callout);
        return true;
    }
    // Answers at once, on the calling thread.
    void refresh(std::function<void()> done) override { done(); }
    bool setQueue(DispatchQueue* queue) override {
        std::lock_guard lock(state_->mutex);
        if (queue != nullptr && state_->refuseQueue) return false;
        queue_ = queue;
        return true;
    }
    // Copies the callout and queue under the lock and posts outside it, since flags() takes the
    // same non-recursive mutex.
    void fire() {
        Callout callout;
        DispatchQueue* queue = nullptr;
        {
            std::lock_guard lock(state_->mutex);
            callout = callout_;
            queue = queue_;
        }
        if (!callout || queue == nullptr) return;
        auto current = flags().value_or(0);
        queue->async([callout, current] { callout(current); });
    }
    // Takes no lock of its own: activeCallouts calls it while holding state_->mutex.
    bool active() const { return static_cast<bool>(callout_); }
    const std::string& hostname() const { return hostname_; }

private:
    std::shared_ptr<State> state_;
    const std::string hostname_;
    Callout callout_;
    DispatchQueue* queue_ = nullptr;
};

FakeReachabilityFlagsProvider::FakeReachabilityFlagsProvider() : state_(std::make_shared<State>()) {}

std::shared_ptr<ReachabilityTarget> FakeReachabilityFlagsProvider::createWithName(const std::string& hostname) {
    std::lock_guard lock(state_->mutex);
    if (state_->refusedNames.count(hostname) != 0) return nullptr;
    auto target = std::make_shared<Target>(state_, hostname);
    state_->targets.push_back(target);
    return target;
}

void FakeReachabilityFlagsProvider::setFlags(const std::string& hostname, std::optional<ReachabilityFlags> flags) {
    std::lock_guard lock(state_->mutex);
    state_->flags[hostname] = flags;
}

void FakeReachabilityFlagsProvider::refuseName(const std::string& hostname) {
    std::lock_guard lock(state_->mutex);
    state_->refusedNames.insert(hostname);
}

void FakeReachabilityFlagsProvider::setRefuseCallout(bool refuse) {
    std::lock_guard lock(state_->mutex);
    state_->refuseCallout = refuse;
}

void FakeReachabilityFlagsProvider::setRefuseQueue(bool refuse) {
    std::lock_guard lock(state_->mutex);
    state_->refuseQueue = refuse;
}

void FakeReachabilityFlagsProvider::fireChange(const std::string& hostname) {
    // Targets are gathered under the lock and fired after it is released, because fire() takes the
    // same mutex.
    std::vector<std::shared_ptr<Target>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& weak : state_->targets) {
            if (auto target = weak.lock(); target && target->hostname() == hostname) matching.push_back(target);
        }
    }
    for (auto& target : matching) target->fire();
}

// Counts live targets that have a callout set.
size_t FakeReachabilityFlagsProvider::activeCallouts() const {
    std::lock_guard lock(state_->mutex);
    size_t count = 0;
    for (auto& weak : state_->targets) {
        if (auto target = weak.lock(); target && target->active()) ++count;
    }
    return count;
}

}  // namespace kavri::platform
