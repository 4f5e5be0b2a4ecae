/*
 * Records the session state, runs the base start, stops at once, then ends the session flow.
 */
#include "services/KavriProcessFailedService.hpp"

#include "services/KavriSessionFlowHooks.hpp"

namespace kavri {

void KavriProcessFailedService::start(SessionState state) {
    setSessionState(state);
    KavriServiceBase::start(state);
    changeOwnStateTo(ServiceState::STOPPED);
    KavriSessionFlowHooks::finishProcess();
}

}  // namespace kavri
