/*
 * Filters service-state updates down to one state and runs the stored closure either inline or on
 * the given queue.
 */
#include "services/ServiceStateActivationHandler.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri {

ServiceStateActivationHandler::ServiceStateActivationHandler(ServiceState state, std::function<void()> handler,
                                                             platform::DispatchQueue* runOn)
    : state(state), handler(std::move(handler)), runOn(runOn) {}

void ServiceStateActivationHandler::update(const ServiceState& key) {
    // Updates for other states, and an empty closure, do nothing.
    if (key != state || !handler) return;
    if (runOn != nullptr) {
        runOn->async(handler);
    } else {
        handler();
    }
}

}  // namespace kavri
