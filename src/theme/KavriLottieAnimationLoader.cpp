#include "theme/KavriLottieAnimationLoader.hpp"

#include "platform/foundation/URL.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

void KavriLottieAnimationLoader::downloadAnimationToCache(const std::vector<std::string>& urls) {
    // Sources may have changed since the last session: nothing of it is reused.
    LottieAnimationCache::shared().clearCache();
    for (const auto& source : urls) {
        if (source.empty()) continue;
        if (auto path = LottieAnimationExtension::bundleAnimationPath(source)) {
            LottieAnimationExtension::loadBundleAnimation(*path);
        } else if (platform::URL::fromString(source)) {
            LottieAnimationExtension::loadURL(source, nullptr);
        }
    }
}

}  // namespace kavri
