#pragma once

#include <string>

namespace kavri::platform {

/// A random (version 4) UUID in its textual form, e.g. "3f1e...-...": drawn from the operating
/// system's random source.
std::string randomUuidString();

}  // namespace kavri::platform
