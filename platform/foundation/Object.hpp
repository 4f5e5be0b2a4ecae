#pragma once

namespace kavri::platform {

/// Root of the reference types that travel as a notification's object or are compared by
/// identity, the role the platform's root object class plays. Recover the concrete type with
/// std::dynamic_pointer_cast.
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace kavri::platform
