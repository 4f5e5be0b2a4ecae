/*
 * Gives every step service its own state and its start and stop bookkeeping. The own state changes
 * under the state lock, and observers are told while that lock is held. start() appends the
 * session state to a list and records a start event. stop() records one stop event for each
 * remaining start of the current session state before moving to STOPPED. reset() returns to
 * INITIAL and leaves that list alone.
 */
#include "services/KavriServiceBase.hpp"

#include <algorithm>

#include "basics/AppLog.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {

KavriServiceBase::KavriServiceBase(std::shared_ptr<RequestSender> sender) : sender(std::move(sender)) {}

void KavriServiceBase::changeOwnStateTo(ServiceState newState) {
    LockGuard guard(lock);
    // Returning early on an unchanged state means observers and the log only see real transitions.
    if (ownState == newState) return;
    AppLog::info(name(), "Switching to " + std::string(rawValue(newState)));
    ownState = newState;
    notifyObservers(newState);
}

ServiceState KavriServiceBase::getOwnState() {
    LockGuard guard(lock);
    return ownState;
}

bool KavriServiceBase::runWhileInState(ServiceState state, const std::function<void()>& action) {
    LockGuard guard(lock);
    if (ownState != state) return false;
    action();
    return true;
}

bool KavriServiceBase::ifNotStarted() {
    const auto state = getOwnState();
    return state == ServiceState::INITIAL || state == ServiceState::STOPPED || state == ServiceState::WAITING_FOR_INPUT;
}

SessionState KavriServiceBase::sessionState() const {
    platform::MutexLock guard(startedMutex_);
    return sessionState_;
}

void KavriServiceBase::setSessionState(SessionState state) {
    platform::MutexLock guard(startedMutex_);
    sessionState_ = state;
}

std::vector<SessionState> KavriServiceBase::tempServices() const {
    platform::MutexLock guard(startedMutex_);
    return tempServices_;
}

void KavriServiceBase::start(SessionState state) {
    {
        platform::MutexLock guard(startedMutex_);
        // Repeated starts of the same state before a stop are each kept, so each one later gets
        // its own stop event.
        tempServices_.push_back(state);
        sessionState_ = state;
    }
    KavriTelvane::shared().recordServiceStartEvent(state);
    changeOwnStateTo(ServiceState::STARTED);
}

void KavriServiceBase::stop() {
    SessionState current = SessionState::NONE;
    std::ptrdiff_t pending = 0;
    {
        // Counting and removing in one step: a start on another thread lands either before
        // (and is stopped here) or after (and waits for the next stop), never half-way.
        platform::MutexLock guard(startedMutex_);
        current = sessionState_;
        // With tempServices_ {FRONT, BACK, FRONT} and current FRONT, pending is 2 and the list
        // becomes {BACK}.
        pending = std::count(tempServices_.begin(), tempServices_.end(), current);
        std::erase(tempServices_, current);
    }
    // Events are recorded after the leaf mutex is released, because that mutex is never held
    // across outside calls.
    for (std::ptrdiff_t i = 0; i < pending; ++i) KavriTelvane::shared().recordServiceStopEvent(current);
    changeOwnStateTo(ServiceState::STOPPED);
}

void KavriServiceBase::reset() {
    changeOwnStateTo(ServiceState::INITIAL);
}

// By default a reply is ignored.
void KavriServiceBase::processResult(const DecodedFrame&) {}

}  // namespace kavri
