#pragma once

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// What fills itself from one decoded map. A field whose entry is missing, nil or of another
/// kind keeps its value, so reading never fails: callers start from defaults and read over them.
class Mappable {
public:
    virtual ~Mappable() = default;
    virtual void map(const MessagePackMap& from) = 0;
};

}  // namespace kavri
