/*
 * Encodes the device description as one flat JSON object with thirteen keys, each named after its
 * field.
 */
#include "networking/rest/ClientInfo.hpp"

namespace kavri {

nlohmann::json ClientInfo::encode() const {
    // The keys are listed alphabetically; nlohmann::json's default object is sorted by key anyway,
    // so this order matches the output.
    return {{"backCameraHeight", backCameraHeight},
            {"backCameraWidth", backCameraWidth},
            {"clientVersion", clientVersion},
            {"connectionType", connectionType},
            {"deviceInfo", deviceInfo},
            {"flashLight", flashLight},
            {"frontCameraHeight", frontCameraHeight},
            {"frontCameraWidth", frontCameraWidth},
            {"language", language},
            {"locale", locale},
            {"osVersion", osVersion},
            {"screenHeight", screenHeight},
            {"screenWidth", screenWidth}};
}

}  // namespace kavri
