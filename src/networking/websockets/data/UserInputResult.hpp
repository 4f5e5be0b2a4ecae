#pragma once

#include <string>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One answer of the data-input form: the answered field's type and the typed or chosen value.
class UserInputResult : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_FIELD_TYPE = "field_type";
    static constexpr std::string_view FIELD_VALUE = "value";

    /// Reads the two strings it packs; results are only ever sent.
    void map(const MessagePackMap& from) override;
    /// "field_type", then "value", both strings.
    Bytes packed() const override;

    std::string fieldType;
    std::string value;
};

}  // namespace kavri
