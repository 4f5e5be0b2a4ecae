#pragma once

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"

namespace kavri {

/// The payload of messages without data: packs to an empty map and reads nothing.
class EmptyPayload : public Mappable, public Packable {
public:
    void map(const MessagePackMap&) override {}
    Bytes packed() const override { return Bytes{0x80}; }
};

}  // namespace kavri
