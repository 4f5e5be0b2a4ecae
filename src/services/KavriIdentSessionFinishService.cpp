#include "services/KavriIdentSessionFinishService.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriSessionFlowHooks.hpp"

namespace kavri {

void KavriIdentSessionFinishService::start(SessionState state) {
    if (KavriSessionFlowHooks::showFinishScreen()) {
        KavriServiceBase::start(state);
        changeOwnStateTo(ServiceState::STOPPED);
        KavriSessionFlowHooks::finishProcess();
        return;
    }
    changeOwnStateTo(ServiceState::STOPPED);
    KavriSessionFlowHooks::finishProcess();
    // Later, never inside the dispatch that started this service: the final report shuts the
    // broker down, which waits for the WebSocket client's listener lock.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(finalizeDelaySeconds),
                                               [] { KavriSessionFlowHooks::finalizeFinish(true); });
}

}  // namespace kavri
