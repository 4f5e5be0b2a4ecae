/*
 * Keeps the request-id counter and the session key in one process-wide state, leaving the counter
 * to a serial queue and the key to a mutex, and stamps each created request with a fresh id and
 * the current key.
 */
#include "networking/websockets/core/RequestFactory.hpp"

#include <mutex>

#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri {

namespace {

struct FactoryState {
    platform::DispatchQueue queue{"RequestFactory"};
    int64_t atomicRequestID = 0;  // only touched on `queue`
    std::mutex sessionKeyMutex;
    std::string sessionKey;
};

// Never destroyed: requests may still be built while the process exits.
FactoryState& factoryState() {
    static auto* instance = new FactoryState();
    return *instance;
}

}  // namespace

int64_t RequestFactory::nextRequestID() {
    auto& s = factoryState();
    int64_t id = 0;
    // `sync` waits for the increment, so the id read back is this call's own; pre-increment makes
    // the first id after a reset 1.
    s.queue.sync([&] { id = ++s.atomicRequestID; });
    return id;
}

void RequestFactory::resetRequestID() {
    auto& s = factoryState();
    s.queue.sync([&] { s.atomicRequestID = 0; });
}

std::string RequestFactory::sessionKey() {
    auto& s = factoryState();
    std::lock_guard lock(s.sessionKeyMutex);
    // Returns a copy made under the lock, so callers never hold a reference into the shared
    // string.
    return s.sessionKey;
}

void RequestFactory::setSessionKey(std::string sessionKey) {
    auto& s = factoryState();
    std::lock_guard lock(s.sessionKeyMutex);
    s.sessionKey = std::move(sessionKey);
}

std::shared_ptr<DocumentImageConfirmationRequest> RequestFactory::createDocumentImageConfirmationRequest(
    SessionState state, int64_t imageId, bool accept) {
    // The id is drawn before the key is read, and each call consumes one id.
    const int64_t id = nextRequestID();
    return std::make_shared<DocumentImageConfirmationRequest>(id, sessionKey(), state, imageId, accept);
}

std::shared_ptr<SaveDocumentDataRequest> RequestFactory::createSaveDocumentDataRequest(
    SessionState state, std::vector<std::shared_ptr<UserInputResult>> results) {
    const int64_t id = nextRequestID();
    return std::make_shared<SaveDocumentDataRequest>(id, sessionKey(), state, std::move(results));
}

}  // namespace kavri
