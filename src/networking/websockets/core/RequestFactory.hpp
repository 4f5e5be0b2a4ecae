#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/core/SessionState.hpp"

namespace kavri {

class DocumentImageConfirmationRequest;
class SaveDocumentDataRequest;
class UserInputResult;

/// Process-wide state every request needs: the session key, sent as each request's token, and
/// the counter that gives each request its id.
///
/// The counter is read and written only on the factory's own serial queue, so ids are unique
/// whatever threads ask for them. The session key is set when a session starts, before its first
/// request is built; it is guarded so that a late reader never sees a half-written key.
class RequestFactory {
public:
    /// The next request id: 1 after a reset, then growing by one per call.
    static int64_t nextRequestID();
    /// Sets the counter back to 0 on the factory's queue, so that the next id is 1. The broker
    /// calls it when a process starts; reconnects keep the counter.
    static void resetRequestID();

    static std::string sessionKey();
    static void setSessionKey(std::string sessionKey);

    /// A DOCUMENT_IMAGE_CONFIRMATION request with the next id and the session key.
    static std::shared_ptr<DocumentImageConfirmationRequest> createDocumentImageConfirmationRequest(SessionState state,
                                                                                                    int64_t imageId,
                                                                                                    bool accept);
    /// A SUBMIT_DOCUMENT_DATA_INPUT request with the next id and the session key.
    static std::shared_ptr<SaveDocumentDataRequest> createSaveDocumentDataRequest(
        SessionState state, std::vector<std::shared_ptr<UserInputResult>> results);
};

}  // namespace kavri
