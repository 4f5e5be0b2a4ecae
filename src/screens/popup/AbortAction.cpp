/*
 * Wraps the orchestrator's shared abortProcess in an AbortAction, passing the reason and the
 * cancel flag through unchanged.
 */
#include "screens/popup/AbortAction.hpp"

#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {

AbortAction sessionAbort() {
    return [](const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
        KavriIdentOrchestrator::shared().abortProcess(reason, needSendAPICancel);
    };
}

}  // namespace kavri
