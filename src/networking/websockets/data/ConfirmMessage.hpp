#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// A confirmation message of a server reply: a question with an accepting and a rejecting
/// answer. Every text field is a key of the server's text table; the parameter lists fill the
/// numbered placeholders of the title and body texts.
class ConfirmMessage : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_TITLE_KEY = "title_key";
    static constexpr std::string_view FIELD_MESSAGE_KEY = "description_key";
    static constexpr std::string_view FIELD_CONFIRM_KEY = "accept_key";
    static constexpr std::string_view FIELD_RETRY_KEY = "reject_key";
    static constexpr std::string_view FIELD_TITLE_PARAMS_KEY = "title_params";
    static constexpr std::string_view FIELD_MESSAGE_PARAMS_KEY = "description_params";

    std::string title;
    std::string confirmKey;
    std::string retryKey;
    std::string message;
    std::vector<std::string> titleParams;
    std::vector<std::string> messageParams;

    void map(const MessagePackMap& from) override;
    /// The wire has no packed form of a confirmation message; this writes the six entries with
    /// the keys it is read from, so that a packed message reads back unchanged.
    Bytes packed() const override;
};

}  // namespace kavri
