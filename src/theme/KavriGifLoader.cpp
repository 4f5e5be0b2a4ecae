/*
 * Decodes bundle GIF data assets on the global queue and shares the results through one
 * process-wide cache guarded by a mutex. Each call first checks the cache on the calling thread.
 * On a miss, background work either claims the asset's loading flag and decodes the asset, or
 * finds the flag already set and sleeps on the condition variable until the claimer clears it.
 * Failed decodings are not remembered, so a later request tries again.
 */
#include "theme/KavriGifLoader.hpp"

#include <condition_variable>
#include <map>
#include <mutex>

#include "basics/AppLog.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

/// The loaders' process-wide state. The mutex is held for map accesses only, never while
/// decoding or running a completion.
struct GifCache {
    std::mutex mutex;
    std::condition_variable loadingEnded;
    // Decoded assets by name; an entry is removed only when a fresh decoding of that name fails.
    std::map<std::string, DecodedGif> cachedImages;
    // True while one request decodes the name; entries are set back to false but never erased.
    std::map<std::string, bool> cachedLoadingImageKeys;

    std::optional<DecodedGif> cached(const std::string& name) {
        std::lock_guard lock(mutex);
        auto found = cachedImages.find(name);
        if (found == cachedImages.end()) return std::nullopt;
        // Returns a copy, so the caller can use it after the lock is released.
        return found->second;
    }
};

GifCache& cache() {
    static GifCache* instance = new GifCache();  // used by background work up to process exit
    return *instance;
}

}  // namespace

void KavriGifLoader::loadGifAssetFile(const std::string& assetFile, Completion onComplete) {
    // A cache hit completes synchronously. The check is not a claim, so two misses may both reach
    // the background work, where the loading flag sorts them.
    if (auto cached = cache().cached(assetFile)) {
        AppLog::printLine("loadGifAssetFile: exist");
        if (onComplete) onComplete(cached);
        return;
    }
    platform::DispatchQueue::global().async([assetFile, onComplete = std::move(onComplete)] {
        auto& state = cache();
        AppLog::printLine("loadGifAssetFile: inexist");
        bool otherIsLoading;
        {
            // Test and claim in one step: two loads of one asset must not both decode it.
            std::lock_guard lock(state.mutex);
            // operator[] inserts false for a name never seen, which reads as not loading.
            otherIsLoading = state.cachedLoadingImageKeys[assetFile];
            if (!otherIsLoading) state.cachedLoadingImageKeys[assetFile] = true;
        }
        if (otherIsLoading) {
            AppLog::printLine("loadGifAssetFile: waiting other");
            {
                // Woken when a decoding ends instead of polling.
                std::unique_lock lock(state.mutex);
                // The predicate re-checks the flag, so a spurious wakeup, or the end of another
                // asset's decoding, sends the waiter back to sleep.
                state.loadingEnded.wait(lock, [&] { return !state.cachedLoadingImageKeys[assetFile]; });
            }
            // Receives nothing when the decoding it waited for failed, since that failure erased
            // the cache entry.
            if (onComplete) onComplete(state.cached(assetFile));
            return;
        }
        AppLog::printLine("loadGifAssetFile: loading new one");
        auto decoded = decodeAsset(assetFile);
        {
            std::lock_guard lock(state.mutex);
            if (decoded) {
                state.cachedImages[assetFile] = *decoded;
            } else {
                state.cachedImages.erase(assetFile);
            }
            // Cleared under the same lock the waiters test with, so no waiter can miss the change
            // between its test and its sleep.
            state.cachedLoadingImageKeys[assetFile] = false;
        }
        state.loadingEnded.notify_all();
        AppLog::printLine("loadGifAssetFile: end loading");
        if (onComplete) onComplete(state.cached(assetFile));
    });
}

std::optional<DecodedGif> KavriGifLoader::decodeAsset(const std::string& assetFile) {
    if (!KavriBundleHelper::acceptsResourceName(assetFile, "GIF")) return std::nullopt;
    auto bytes = KavriBundleHelper::shared().bundle.dataAsset(assetFile);
    if (!bytes) return std::nullopt;
    return UIImageGifExtension::loadGifInfo(*bytes);
}

}  // namespace kavri
