// Every incoming frame is read first as an error reply, then as a reply over the empty payload,
// whose re-packed bytes the broker keeps for a replay.
#include "FuzzSupport.hpp"
#include "networking/websockets/core/ErrorWebSocketResponse.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace {

class EmptyReply : public kavri::WebSocketResponse<kavri::EmptyPayload> {
public:
    explicit EmptyReply(std::span<const uint8_t> packed)
        : WebSocketResponse(packed, std::make_shared<kavri::EmptyPayload>()) {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kavri::fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavri::MessagePackDecoder decoder(std::span<const uint8_t>(data, size));
    kavri::ErrorWebSocketResponse error(std::span<const uint8_t>(data, size));
    kavri::fuzz::checkRepackIsStable<EmptyReply>(data, size);
    return 0;
}
