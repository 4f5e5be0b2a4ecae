/*
 * Builds the SUBMIT_DOCUMENT_DATA_INPUT request, whose payload packs the list of user input
 * results under the key "user_input_results".
 */
#include "networking/websockets/SaveDocumentDataRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

SaveDocumentDataRequestPayload::SaveDocumentDataRequestPayload(std::vector<std::shared_ptr<UserInputResult>> results)
    : results(std::move(results)) {}

Bytes SaveDocumentDataRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULTS, results);
    return encoder.pack();
}

// The results vector is moved into the payload, leaving the caller's vector in a moved-from state.
SaveDocumentDataRequest::SaveDocumentDataRequest(int64_t identifier, std::string token, SessionState state,
                                                 std::vector<std::shared_ptr<UserInputResult>> results)
    : WebSocketRequest(identifier, Command::SUBMIT_DOCUMENT_DATA_INPUT, std::move(token),
                       std::make_shared<SaveDocumentDataRequestPayload>(std::move(results)), state) {}

}  // namespace kavri
