/*
 * Sends one image under LOOKRIGHT_IMAGE_VERIFICATION. The constructor moves the bytes into a new
 * payload, and packed() writes them as that payload's only entry.
 */
#include "networking/websockets/LookRightFaceImageVerificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

LookRightFaceImageVerificationRequestPayload::LookRightFaceImageVerificationRequestPayload(Bytes image)
    : image(std::move(image)) {}

Bytes LookRightFaceImageVerificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // Empty image bytes are still added, and nothing here checks their size or format.
    encoder.add(FIELD_IMAGE, image);
    return encoder.pack();
}

LookRightFaceImageVerificationRequest::LookRightFaceImageVerificationRequest(int64_t identifier, std::string token,
                                                                             SessionState state, Bytes image)
    : WebSocketRequest(identifier, Command::LOOKRIGHT_IMAGE_VERIFICATION, std::move(token),
                       std::make_shared<LookRightFaceImageVerificationRequestPayload>(std::move(image)), state) {}

}  // namespace kavri
