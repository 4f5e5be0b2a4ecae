#include "theme/extension/LottieAnimationExtension.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

/// The animation in fetched content; none when there is none or it is no animation.
std::shared_ptr<platform::LottieAnimation> parsed(const std::optional<std::string>& content) {
    return content ? platform::LottieAnimation::fromData(*content) : nullptr;
}

}  // namespace

std::optional<std::string> LottieAnimationExtension::bundleAnimationPath(const std::string& source) {
    // A source with a scheme is a URL, never a bundle name; anything else names a bundle file.
    if (auto url = platform::URL::fromString(source); url && !url->scheme().empty()) return std::nullopt;
    if (!KavriBundleHelper::acceptsResourceName(source, "animation")) return std::nullopt;
    auto path = KavriBundleHelper::shared().bundle.pathForResource(source, "json");
    if (!path) return std::nullopt;
    return path->string();
}

std::string LottieAnimationExtension::bundleCacheKey(const std::string& name) {
    return "bundle " + KavriBundleHelper::shared().bundle.root().string() + " " + name;
}

std::optional<std::shared_ptr<platform::LottieAnimation>> LottieAnimationExtension::bundleAnimation(
    const std::string& source) {
    // Looked up by name first: a cached animation is found without touching the disk.
    auto& cache = LottieAnimationCache::shared();
    const auto key = bundleCacheKey(source);
    if (auto cached = cache.animation(key)) return cached;
    const auto path = bundleAnimationPath(source);
    if (!path) return std::nullopt;
    auto bytes = platform::FileManager::read(*path);
    auto animation = bytes ? platform::LottieAnimation::fromData(std::string(bytes->begin(), bytes->end())) : nullptr;
    if (animation) cache.setAnimation(key, animation);
    return animation;
}

void LottieAnimationExtension::loadURL(const std::string& url, Completion closure) {
    auto& cache = LottieAnimationCache::shared();
    if (auto cached = cache.animation(url)) {
        if (closure) closure(cached);
        return;
    }
    // Loads of a URL already being fetched wait for that fetch.
    auto fetch = cache.joinFetch(url, std::move(closure));
    if (!fetch) return;
    // Content is parsed where it was fetched, off the main queue; the result is handed over there.
    const auto finish = [fetch](std::shared_ptr<platform::LottieAnimation> animation) {
        return
            [fetch, animation = std::move(animation)] { LottieAnimationCache::shared().finishFetch(fetch, animation); };
    };
    auto parsedUrl = platform::URL::fromString(url);
    if (parsedUrl && parsedUrl->isFileURL()) {
        platform::DispatchQueue::global().async([path = parsedUrl->filePath(), finish] {
            std::optional<std::string> content;
            if (path) {
                if (auto bytes = platform::FileManager::readRegularFile(*path, maxDocumentBytes))
                    content = std::string(bytes->begin(), bytes->end());
            }
            platform::DispatchQueue::main().async(finish(parsed(content)));
        });
        return;
    }
    if (parsedUrl && parsedUrl->scheme() == "https") {
        platform::HttpRequest request;
        request.url = url;
        request.totalTimeoutSeconds = downloadTotalSeconds;
        request.maxBodyBytes = maxDocumentBytes;
        platform::HttpClient::performAndPrepare(std::move(request), [finish](platform::HttpResponse response) {
            const bool ok = response.completed && response.status >= 200 && response.status <= 299;
            return std::function<void()>(
                finish(parsed(ok ? std::optional<std::string>(std::move(response.body)) : std::nullopt)));
        });
        return;
    }
    // A URL that cannot be fetched (a relative text, another scheme) fails like a download.
    platform::DispatchQueue::main().async(finish(nullptr));
}

void LottieAnimationExtension::loadedFrom(const std::optional<std::string>& fileOrUrl, Completion closure) {
    if (!fileOrUrl || fileOrUrl->empty()) return;
    if (auto animation = bundleAnimation(*fileOrUrl)) {
        if (closure) closure(*animation);
        return;
    }
    if (!platform::URL::fromString(*fileOrUrl)) return;
    loadURL(*fileOrUrl, std::move(closure));
}

void LottieAnimationExtension::setFilterColor(platform::AnimationView& view, const platform::Color& color,
                                              const std::optional<std::string>& keypath) {
    // On the view's own copy of the animation: other views may show the same cached one, and a
    // later animation of this view keeps its own colours.
    if (auto* animation = view.ownedAnimation()) animation->setColor(keypath.value_or("**.Color"), color);
}

}  // namespace kavri
