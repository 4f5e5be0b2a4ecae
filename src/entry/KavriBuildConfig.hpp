#pragma once

#include "platform/foundation/Bundle.hpp"

namespace kavri {

/// One build flag read from the framework bundle's information dictionary.
class KavriBuildConfig {
public:
    /// Reads "isTestUIButtonEnabled": true only for a text that is exactly "TRUE" once its
    /// backslashes are removed.
    KavriBuildConfig();
    /// The same from another bundle's dictionary.
    explicit KavriBuildConfig(const platform::Bundle& bundle);

    bool isTestUIButtonEnabled = false;
};

}  // namespace kavri
