#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/UserInputResult.hpp"

namespace kavri {

/// The answers of the data-input form, one per row in row order.
class SaveDocumentDataRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_RESULTS = "user_input_results";

    explicit SaveDocumentDataRequestPayload(std::vector<std::shared_ptr<UserInputResult>> results);

    Bytes packed() const override;

    std::vector<std::shared_ptr<UserInputResult>> results;
};

/// Submits the answers of the data-input form.
class SaveDocumentDataRequest : public WebSocketRequest<SaveDocumentDataRequestPayload> {
public:
    SaveDocumentDataRequest(int64_t identifier, std::string token, SessionState state,
                            std::vector<std::shared_ptr<UserInputResult>> results);
};

}  // namespace kavri
