#pragma once

#include "platform/foundation/Object.hpp"

namespace kavri::platform {

/// A Boolean as a notification's object, the role of the platform's boxed number.
class BooleanObject : public Object {
public:
    explicit BooleanObject(bool value) : value(value) {}
    const bool value;
};

}  // namespace kavri::platform
