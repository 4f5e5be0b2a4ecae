#pragma once

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Ends a session the server declared failed: shows the failure screen (STARTED), then stops
/// and ends the step loop. The failure screen's button reports the result later.
class KavriProcessFailedService : public KavriServiceBase {
public:
    using KavriServiceBase::KavriServiceBase;

    std::string name() const override { return "ProcessFailedService"; }
    std::vector<SessionState> launchStates() const override { return {SessionState::PROCESS_FAILED}; }

    void start(SessionState sessionState) override;
};

}  // namespace kavri
