#include "theme/extension/LottieAnimationExtension.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

std::shared_ptr<platform::LottieAnimation> animationOf(const std::shared_ptr<const std::string>& document) {
    return document ? platform::LottieAnimation::fromData(*document) : nullptr;
}

/// Parses fetched content on the main queue; caches it only when it is an animation.
void deliver(const std::string& key, std::optional<std::string> content,
             const LottieAnimationExtension::Completion& closure) {
    std::shared_ptr<platform::LottieAnimation> animation;
    if (content) {
        auto document = std::make_shared<const std::string>(std::move(*content));
        animation = animationOf(document);
        if (animation) LottieAnimationCache::shared().setDocument(key, document);
    }
    if (closure) closure(animation);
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

std::shared_ptr<platform::LottieAnimation> LottieAnimationExtension::loadBundleAnimation(const std::string& path) {
    auto& cache = LottieAnimationCache::shared();
    if (auto cached = cache.document(path)) return animationOf(cached);
    auto bytes = platform::FileManager::read(path);
    auto document = std::make_shared<const std::string>(bytes ? std::string(bytes->begin(), bytes->end()) : "");
    auto animation = animationOf(document);
    if (animation) cache.setDocument(path, document);
    return animation;
}

void LottieAnimationExtension::loadURL(const std::string& url, Completion closure) {
    if (auto cached = LottieAnimationCache::shared().document(url)) {
        if (closure) closure(animationOf(cached));
        return;
    }
    auto parsed = platform::URL::fromString(url);
    if (parsed && parsed->isFileURL()) {
        auto path = parsed->filePath();
        platform::DispatchQueue::global().async([url, path, closure = std::move(closure)] {
            std::optional<std::string> content;
            if (path) {
                if (auto bytes = platform::FileManager::readRegularFile(*path, maxDocumentBytes))
                    content = std::string(bytes->begin(), bytes->end());
            }
            platform::DispatchQueue::main().async(
                [url, content = std::move(content), closure] { deliver(url, content, closure); });
        });
        return;
    }
    if (parsed && parsed->scheme() == "https") {
        platform::HttpRequest request;
        request.url = url;
        request.totalTimeoutSeconds = downloadTotalSeconds;
        request.maxBodyBytes = maxDocumentBytes;
        platform::HttpClient::perform(
            std::move(request), [url, closure = std::move(closure)](platform::HttpResponse response) {
                const bool ok = response.completed && response.status >= 200 && response.status <= 299;
                deliver(url, ok ? std::optional<std::string>(std::move(response.body)) : std::nullopt, closure);
            });
        return;
    }
    // A URL that cannot be fetched (a relative text, another scheme) fails like a download.
    platform::DispatchQueue::main().async([url, closure = std::move(closure)] { deliver(url, std::nullopt, closure); });
}

void LottieAnimationExtension::loadedFrom(const std::optional<std::string>& fileOrUrl, Completion closure) {
    if (!fileOrUrl || fileOrUrl->empty()) return;
    if (auto path = bundleAnimationPath(*fileOrUrl)) {
        auto animation = loadBundleAnimation(*path);
        if (closure) closure(animation);
        return;
    }
    if (!platform::URL::fromString(*fileOrUrl)) return;
    loadURL(*fileOrUrl, std::move(closure));
}

void LottieAnimationExtension::setFilterColor(platform::AnimationView& view, const platform::Color& color,
                                              const std::optional<std::string>& keypath) {
    auto animation = view.animation();
    if (!animation) return;
    // On the animation itself rather than the view, so that the colour does not carry over to
    // an animation the view shows later.
    animation->setColor(keypath.value_or("**.Color"), color);
    redraw(view);
}

void LottieAnimationExtension::redraw(platform::AnimationView& view) {
    auto animation = view.animation();
    if (!animation || view.isAnimationPlaying()) return;
    // Setting the animation again drops the view's drawn frame; the position is kept.
    const double progress = view.currentProgress();
    view.setAnimation(animation);
    view.setCurrentProgress(progress);
}

}  // namespace kavri
