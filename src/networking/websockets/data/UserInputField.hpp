#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/data/Option.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One field of a document component's data-input form: free text, or a choice among options
/// when `dropdown` is set and the option list is not empty.
class UserInputField : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_FIELD_TYPE = "field_type";
    static constexpr std::string_view FIELD_FIELD_LABEL = "field_label";
    static constexpr std::string_view FIELD_MANDATORY = "mandatory";
    static constexpr std::string_view FIELD_DROPDOWN = "dropdown";
    static constexpr std::string_view FIELD_OPTIONS = "options";

    /// "field_type", "field_label" (strings), "mandatory", "dropdown" (booleans only), then the
    /// options from a list of maps.
    void map(const MessagePackMap& from) override;
    /// The five entries in the order they are read, "options" as a list of option maps.
    Bytes packed() const override;

    std::string fieldType;
    std::string fieldLabel;
    bool mandatory = false;
    bool dropdown = false;
    std::vector<std::shared_ptr<Option>> options;
};

}  // namespace kavri
