#pragma once

#include <string>
#include <vector>

namespace kavri {

/// Warms the shared animation cache at the end of a session's preparation.
class KavriLottieAnimationLoader {
public:
    /// Empties the shared cache, then loads every source of the list: bundle animations at
    /// once, URLs in the background (the cache fills on the main queue as they arrive). Empty
    /// and unusable sources are skipped; failures are silent.
    static void downloadAnimationToCache(const std::vector<std::string>& urls);
};

}  // namespace kavri
