#pragma once

#include <functional>

#include "services/ServiceStateObserver.hpp"

namespace kavri::platform {
class DispatchQueue;
}

namespace kavri {

/// Runs a closure every time the observed service enters one state.
///
/// Without a queue the closure runs inside the state change, under the service's locks, and
/// must obey the observer rules. With a queue it runs on a later turn of that queue, after the
/// state change has returned, so it may stop, reset or restart the very service it observes
/// (ending a flow from a service's FAILURE does exactly that).
class ServiceStateActivationHandler : public ServiceStateObserver {
public:
    ServiceStateActivationHandler(ServiceState state, std::function<void()> handler,
                                  platform::DispatchQueue* runOn = nullptr);

    void update(const ServiceState& key) override;

private:
    const ServiceState state;
    const std::function<void()> handler;
    platform::DispatchQueue* const runOn;
};

}  // namespace kavri
