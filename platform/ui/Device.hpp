#pragma once

#include <string>

namespace kavri::platform {

/// The device the framework runs on, as it reports it to the server. Every field is a setting
/// (tests and the demo choose them).
class Device {
public:
    static Device& current();

    std::string model = "Phone";
    std::string name = "Kavri test device";
    std::string systemName = "PhoneOS";
    std::string systemVersion = "16.0";
    /// A per-installation identifier.
    std::string identifierForVendor = "00000000-0000-4000-8000-000000000000";
};

}  // namespace kavri::platform
