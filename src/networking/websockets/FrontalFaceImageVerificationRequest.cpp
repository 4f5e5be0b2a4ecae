/*
 * Sends one face image under FRONTAL_IMAGE_VERIFICATION. The constructor moves the bytes into a
 * new payload, and packed() writes them as the single image entry.
 */
#include "networking/websockets/FrontalFaceImageVerificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FrontalFaceImageVerificationRequestPayload::FrontalFaceImageVerificationRequestPayload(Bytes image)
    : image(std::move(image)) {}

Bytes FrontalFaceImageVerificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // The bytes are added as given: nothing here checks their format, and an empty buffer is still
    // sent.
    encoder.add(FIELD_IMAGE, image);
    return encoder.pack();
}

FrontalFaceImageVerificationRequest::FrontalFaceImageVerificationRequest(int64_t identifier, std::string token,
                                                                         SessionState state, Bytes image)
    : WebSocketRequest(identifier, Command::FRONTAL_IMAGE_VERIFICATION, std::move(token),
                       std::make_shared<FrontalFaceImageVerificationRequestPayload>(std::move(image)), state) {}

}  // namespace kavri
