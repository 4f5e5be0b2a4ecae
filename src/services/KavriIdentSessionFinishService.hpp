#pragma once

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Ends a session the server declared finished: with the finish screen it shows it (STARTED)
/// and leaves the report to the screen's button; without it the session is reported as
/// finished 0.1 s later on the main queue. Claims FINISH replies without processing them.
class KavriIdentSessionFinishService : public KavriServiceBase {
public:
    static constexpr double finalizeDelaySeconds = 0.1;

    using KavriServiceBase::KavriServiceBase;

    std::string name() const override { return "FinishService"; }
    std::vector<Command> resultCommands() const override { return {Command::FINISH}; }
    std::vector<SessionState> launchStates() const override { return {SessionState::FINISHED}; }

    void start(SessionState sessionState) override;
};

}  // namespace kavri
