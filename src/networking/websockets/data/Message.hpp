#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// A feedback message of a server reply: a title and a body, each a key of the server's text
/// table, looked up when the message is shown.
class Message : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_KEY = "title_key";
    static constexpr std::string_view FIELD_DISPLAY_DESCRIPTION = "description_key";
    static constexpr std::string_view FIELD_DISPLAY_DURATION = "display_duration";

    std::string key;
    std::string _description;
    /// Milliseconds; carried for completeness, the display layer decides how long a message stays.
    int64_t displayDuration = 0;

    void map(const MessagePackMap& from) override;
    /// "title_key", "description_key", "display_duration", in this order.
    Bytes packed() const override;
};

}  // namespace kavri
