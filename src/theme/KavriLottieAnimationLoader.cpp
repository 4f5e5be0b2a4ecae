#include "theme/KavriLottieAnimationLoader.hpp"

#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

void KavriLottieAnimationLoader::downloadAnimationToCache(const std::vector<std::string>& urls) {
    // Sources may have changed since the last session: nothing of it is reused.
    LottieAnimationCache::shared().clearCache();
    // A bundle animation is parsed at once; a URL's fetch starts and fills the cache later;
    // empty texts and other sources are skipped: a load without a completion does just that.
    for (const auto& source : urls) LottieAnimationExtension::loadedFrom(source, nullptr);
}

}  // namespace kavri
