#include "platform/ui/Device.hpp"

namespace kavri::platform {

Device& Device::current() {
    static Device device;
    return device;
}

}  // namespace kavri::platform
