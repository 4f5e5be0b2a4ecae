#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basics/Lock.hpp"
#include "basics/Observable.hpp"
#include "networking/RequestSender.hpp"
#include "networking/websockets/core/Command.hpp"
#include "networking/websockets/core/DecodedFrame.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "services/ServiceState.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

/// The base of every step service: the broker starts a service when the session enters one of
/// its launchStates(), hands it the replies to its resultCommands(), and stops and resets it;
/// screens follow the service's own state through ServiceStateObserver.
///
/// Threads and locks: a service is started and stopped on the main queue and, when it stops
/// itself, on its own sender queue. The state lock (not re-entrant) guards the own state and is
/// held while the observers are told; the observer list's semaphore is taken inside it. A
/// subclass that holds a lock of its own takes it before calling into the base. The started
/// session states and the session state are guarded by a separate leaf mutex that is never held
/// while anything else is called.
class KavriServiceBase : public Observable<ServiceState, ServiceStateObserver> {
public:
    explicit KavriServiceBase(std::shared_ptr<RequestSender> sender);
    ~KavriServiceBase() override = default;
    KavriServiceBase(const KavriServiceBase&) = delete;
    KavriServiceBase& operator=(const KavriServiceBase&) = delete;

    /// Moves the own state to `newState` and tells the observers, unless it is already there.
    void changeOwnStateTo(ServiceState newState);
    ServiceState getOwnState();
    /// True in INITIAL, STOPPED and WAITING_FOR_INPUT: a start is welcome.
    bool ifNotStarted();

    /// The session state the service was last started for.
    SessionState sessionState() const;
    void setSessionState(SessionState state);

    /// The service's fixed identity: its log component, and the presenter's key for it.
    virtual std::string name() const { return "BASE"; }
    /// Records the state's start event, remembers the state and moves to STARTED.
    virtual void start(SessionState sessionState);
    /// Records the stop events of the current session state's starts and moves to STOPPED.
    virtual void stop();
    /// Back to INITIAL before a session.
    virtual void reset();
    /// The commands whose replies this service processes.
    virtual std::vector<Command> resultCommands() const { return {}; }
    /// The session states that start this service.
    virtual std::vector<SessionState> launchStates() const { return {}; }
    /// One server reply, as received or as re-packed for a replay, decoded once by the broker:
    /// a service reads its reply from the decoded frame and never decodes the bytes again.
    virtual void processResult(const DecodedFrame& data);
    /// The user's continuation of the step.
    virtual void proceed() {}

    /// The session states whose start event still waits for its stop event, oldest first.
    std::vector<SessionState> tempServices() const;
    /// Where the service's requests go.
    const std::shared_ptr<RequestSender>& requestSender() const { return sender; }

protected:
    /// Runs `action` only while the own state is `state`, holding the state lock throughout, so no
    /// state change comes between the check and the action. Returns whether it ran. The lock is
    /// not re-entrant: `action` must not reach this service's state (change, read, observers) and
    /// must not wait on anything that does.
    bool runWhileInState(ServiceState state, const std::function<void()>& action);

    const std::shared_ptr<RequestSender> sender;

private:
    Lock lock;
    ServiceState ownState GUARDED_BY(lock) = ServiceState::INITIAL;

    mutable platform::Mutex startedMutex_;
    std::vector<SessionState> tempServices_ GUARDED_BY(startedMutex_);
    SessionState sessionState_ GUARDED_BY(startedMutex_) = SessionState::NONE;
};

}  // namespace kavri
