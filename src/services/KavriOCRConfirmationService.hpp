#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Carries the user's verdict on the read document data (OCR_CONFIRMATION). The confirmation
/// screen shows the reading step's fields and calls confirm() or reject(); the service sends the
/// answer and processes no reply (the server's answer only moves the session on).
///
/// Threads: everything runs on the main queue.
class KavriOCRConfirmationService : public KavriServiceBase {
public:
    explicit KavriOCRConfirmationService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    /// STARTED and at once STOPPED: the service has nothing to do while the user reads.
    void start(SessionState sessionState) override;

    /// The user accepts the read data: {"confirmed": true}; the own state stays.
    void confirm();
    /// The user rejects the read data: {"confirmed": false}, then FAILURE (the close screen).
    void reject();

private:
    void send(bool confirmed);
};

}  // namespace kavri
