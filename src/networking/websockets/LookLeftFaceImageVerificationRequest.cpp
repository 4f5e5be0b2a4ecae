/*
 * Sends one image under LOOKLEFT_IMAGE_VERIFICATION. The constructor moves the bytes into a new
 * payload, and packed() writes them as that payload's only entry.
 */
#include "networking/websockets/LookLeftFaceImageVerificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

LookLeftFaceImageVerificationRequestPayload::LookLeftFaceImageVerificationRequestPayload(Bytes image)
    : image(std::move(image)) {}

Bytes LookLeftFaceImageVerificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // Empty image bytes are still added, and nothing here checks their size or format.
    encoder.add(FIELD_IMAGE, image);
    return encoder.pack();
}

LookLeftFaceImageVerificationRequest::LookLeftFaceImageVerificationRequest(int64_t identifier, std::string token,
                                                                           SessionState state, Bytes image)
    : WebSocketRequest(identifier, Command::LOOKLEFT_IMAGE_VERIFICATION, std::move(token),
                       std::make_shared<LookLeftFaceImageVerificationRequestPayload>(std::move(image)), state) {}

}  // namespace kavri
