#pragma once

#include <functional>
#include <memory>

#include "networking/KavriEndpoint.hpp"
#include "networking/KavriWebSocketClientListener.hpp"
#include "networking/RequestSender.hpp"

namespace kavri {

/// What the session flow (broker, background handling, orchestrator) needs of the session's
/// WebSocket client; KavriWebSocketClient is the one real implementation, tests script fakes.
/// The contract of each operation is KavriWebSocketClient's.
class KavriWebSocketClientProtocol : public RequestSender {
public:
    virtual void connect(const KavriEndpoint& endpoint, std::function<void()> onSuccess,
                         std::function<void()> onFailure) = 0;
    virtual void disconnect() = 0;
    virtual void stop() = 0;
    virtual void addListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) = 0;
    virtual void removeListener(const std::shared_ptr<KavriWebSocketClientListener>& listener) = 0;
    virtual void resendLastRequest() = 0;
    virtual bool isQueueEmpty() = 0;
};

}  // namespace kavri
