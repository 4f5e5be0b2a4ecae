#pragma once

#include "basics/Observable.hpp"
#include "platform/foundation/Object.hpp"
#include "services/ServiceState.hpp"

namespace kavri {

/// Follows one step service's state. update() runs on the thread of the state change while the
/// service holds its state lock and its observer list: it must not change that service's state,
/// read it, start, stop or reset it, or add or remove observers of it. Work for the screens moves
/// to the main queue.
class ServiceStateObserver : public platform::Object, public Observer<ServiceState> {
public:
    void update(const ServiceState&) override {}
};

}  // namespace kavri
