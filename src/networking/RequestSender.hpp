#pragma once

#include <memory>

#include "networking/websockets/core/Sendable.hpp"

namespace kavri {

/// How step services and screens hold the WebSocket client.
class RequestSender {
public:
    virtual ~RequestSender() = default;
    virtual void send(const std::shared_ptr<const Sendable>& request) = 0;
    virtual void purgeQueue() = 0;
    virtual bool isConnected() const = 0;
};

}  // namespace kavri
