#pragma once

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// The framework's own resource bundle as one shared object. Created once, safely for
/// concurrent first use, and read-only afterwards.
class KavriBundleHelper : public platform::Object {
public:
    static KavriBundleHelper& shared();

    /// The bundle that holds the framework's resources; never changes.
    const platform::Bundle& bundle;

private:
    KavriBundleHelper() : bundle(platform::Bundle::framework()) {}
};

}  // namespace kavri
