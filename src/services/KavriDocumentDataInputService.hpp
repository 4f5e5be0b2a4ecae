#pragma once

#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/data/UserInputResult.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the user's entries of a document component's data-input form. Started, it waits for
/// the form; the form's continue button hands over the entries.
///
/// Threads: main queue only.
class KavriDocumentDataInputService : public KavriServiceBase {
public:
    explicit KavriDocumentDataInputService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    using KavriServiceBase::proceed;
    /// Sends one result per form field, in the order given (an empty list as it is), then stops.
    /// The entered values are never logged: they are the user's personal data.
    void proceed(std::vector<std::shared_ptr<UserInputResult>> userInputResults);
};

}  // namespace kavri
