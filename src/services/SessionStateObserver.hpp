#pragma once

#include "basics/Observable.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// Follows the broker's session state. update() runs on the main queue while the broker holds
/// its observer list: it must not add or remove broker observers, but may look services up.
class SessionStateObserver : public platform::Object, public Observer<SessionState> {
public:
    void update(const SessionState&) override {}
};

}  // namespace kavri
