/*
 * Builds the liveness request: a payload holding the face map string and six image byte buffers,
 * wrapped in a WebSocketRequest with the FACETEC_LIVENESS command.
 */
#include "networking/websockets/facetec_liveness/FaceTecLivenessRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

// Each parameter is taken by value and moved into its member, so callers that pass temporaries
// avoid a copy.
FaceTecLivenessRequestPayload::FaceTecLivenessRequestPayload(std::string faceMap, Bytes image1, Bytes image2,
                                                             Bytes image3, Bytes image4, Bytes image5, Bytes image6)
    : faceMap(std::move(faceMap)),
      image1(std::move(image1)),
      image2(std::move(image2)),
      image3(std::move(image3)),
      image4(std::move(image4)),
      image5(std::move(image5)),
      image6(std::move(image6)) {}

// Writes seven entries: the face map first, then images 1 to 6 in order.
Bytes FaceTecLivenessRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_FACEMAP, faceMap);
    encoder.add(FIELD_IMAGE1, image1);
    encoder.add(FIELD_IMAGE2, image2);
    encoder.add(FIELD_IMAGE3, image3);
    encoder.add(FIELD_IMAGE4, image4);
    encoder.add(FIELD_IMAGE5, image5);
    encoder.add(FIELD_IMAGE6, image6);
    return encoder.pack();
}

// The command is fixed here. The base constructor receives the payload before the state, which is
// a different order from this constructor's parameters.
FaceTecLivenessRequest::FaceTecLivenessRequest(int64_t identifier, std::string token, SessionState state,
                                               std::shared_ptr<FaceTecLivenessRequestPayload> data)
    : WebSocketRequest(identifier, Command::FACETEC_LIVENESS, std::move(token), std::move(data), state) {}

}  // namespace kavri
