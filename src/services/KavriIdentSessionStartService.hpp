#pragma once

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Opens the server's step sequence with START and checks the server's protocol version: a
/// greater major version than ours moves the service to FAILURE (the orchestrator ends the
/// session as "upgrade needed"), anything else to SUCCESS.
///
/// The state change tells the observers synchronously; an observer that ends the flow must run
/// that work later (ServiceStateActivationHandler with a queue), because ending the flow stops
/// this very service.
class KavriIdentSessionStartService : public KavriServiceBase {
public:
    using KavriServiceBase::KavriServiceBase;

    std::string name() const override { return "SessionStart"; }
    std::vector<Command> resultCommands() const override { return {Command::START}; }
    std::vector<SessionState> launchStates() const override { return {SessionState::START}; }

    /// Sends START in the state START whatever `sessionState` is; the own state is left alone.
    void start(SessionState sessionState) override;
    void processResult(const DecodedFrame& data) override;
};

}  // namespace kavri
