#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Closes a document component: shows the component's success at once and tells the server
/// MIN_EXECUTION_TIME_IN_SECONDS later that the component is finished, so that the success
/// screen stays long enough to be read.
///
/// Threads: main queue only (the broker's calls and the delayed send). Always owned by a
/// std::shared_ptr: the delayed send holds the service weakly.
class KavriFinishDocumentComponentService : public KavriServiceBase,
                                            public std::enable_shared_from_this<KavriFinishDocumentComponentService> {
public:
    explicit KavriFinishDocumentComponentService(std::shared_ptr<RequestSender> sender);

    /// Seconds the closing step lasts at least.
    static constexpr double MIN_EXECUTION_TIME_IN_SECONDS = 2.0;

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// STARTED, then SUCCESS; the finish request follows after the minimum time. Every start
    /// sends its own request.
    void start(SessionState sessionState) override;
    /// A stopped step sends nothing more: requests still waiting for their time are dropped.
    void stop() override;
    void reset() override;
    /// The server's answer ends the step (STOPPED); its content is not read.
    void processResult(const DecodedFrame& data) override;

private:
    // Bumped by stop() and reset(); a delayed send only goes out while it is unchanged.
    uint64_t stopGeneration_ = 0;
};

}  // namespace kavri
