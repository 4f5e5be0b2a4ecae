#pragma once

#include <string>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One choice of a dropdown input field: the label the picker shows and the value sent back.
class Option : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_VALUE = "value";
    static constexpr std::string_view FIELD_LABEL = "label";

    void map(const MessagePackMap& from) override;
    /// "value", then "label".
    Bytes packed() const override;

    std::string value;
    std::string label;
};

}  // namespace kavri
