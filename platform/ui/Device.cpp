/*
 * Reads the system name and release from uname once, when current() first builds its single static
 * Device; a failing uname leaves the value empty.
 */
#include "platform/ui/Device.hpp"

#include <sys/utsname.h>

namespace kavri::platform {

namespace {

std::string runningSystemVersion() {
    utsname name{};
    if (uname(&name) != 0) return {};
    return std::string(name.sysname) + " " + name.release;
}

}  // namespace

Device::Device() : operatingSystemVersion(runningSystemVersion()) {}

Device& Device::current() {
    static Device device;
    return device;
}

}  // namespace kavri::platform
