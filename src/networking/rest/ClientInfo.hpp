#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kavri {

/// The description of device and client that the start call sends. Every field is always
/// written, under a key equal to its name.
class ClientInfo {
public:
    int64_t backCameraHeight = 0;
    int64_t backCameraWidth = 0;
    std::string clientVersion;
    std::string connectionType;
    std::string deviceInfo;
    bool flashLight = false;
    int64_t frontCameraHeight = 0;
    int64_t frontCameraWidth = 0;
    std::string language;
    std::string locale;
    std::string osVersion;
    int64_t screenHeight = 0;
    int64_t screenWidth = 0;

    /// The record as a JSON object.
    nlohmann::json encode() const;
};

}  // namespace kavri
