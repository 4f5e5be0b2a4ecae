#pragma once

#include <string>

namespace kavri::platform {

/// The device the framework runs on, as it reports it to the server and to analytics: the one
/// description of the device that the framework reads. Every field is a setting (hosts, tests
/// and the demo choose them); main thread only.
class Device {
public:
    static Device& current();

    /// The model name and system version that the start call reports; empty until set.
    std::string model;
    std::string name = "Kavri test device";
    std::string systemName = "PhoneOS";
    std::string systemVersion;
    /// A per-installation identifier.
    std::string identifierForVendor = "00000000-0000-4000-8000-000000000000";
    /// The main screen as the start call reports it: its size in points and its scale. The
    /// screen the views are laid out for is Screen::main().
    double screenWidth = 0;
    double screenHeight = 0;
    double screenScale = 1;
    /// The name and release of the operating system the process runs on, as analytics reports
    /// it ("Linux 6.1.0"); empty when the system does not tell. Read when the description is made.
    std::string operatingSystemVersion;

private:
    Device();
};

}  // namespace kavri::platform
