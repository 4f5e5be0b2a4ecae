#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/LottieAnimation.hpp"

namespace kavri {

/// The system's one way to turn an animation source into an animation, and the colouring of
/// the animation a player view shows. Main queue only.
struct LottieAnimationExtension {
    using Completion = std::function<void(std::shared_ptr<platform::LottieAnimation>)>;

    /// Loads an animation source (a bundle animation name, a URL, or the file URL of a stored
    /// document) through the shared cache of parsed animations, so that a source is parsed once
    /// and then shared by every load until the cache drops it (views colour their own copies):
    /// - no or an empty source, or a text that is neither a bundle animation nor a URL: the
    ///   completion never runs;
    /// - a bundle animation, or a URL already cached: the completion runs before this returns
    ///   (with none for a bundle file that does not parse);
    /// - any other URL: fetched (HTTPS, or a file URL read off the main queue) and parsed off
    ///   the main queue, and the completion runs later on the main queue, with none when the
    ///   fetch fails, the status is not 2xx or the content is no animation. One fetch per URL is
    ///   in flight: loads of the URL meanwhile wait for it and complete with its result.
    ///   Successful downloads are cached under the URL's text. A file is read only when it is a
    ///   regular file of at most `maxDocumentBytes`; a download fails beyond that size, after
    ///   60 s without progress or after `downloadTotalSeconds`.
    static void loadedFrom(const std::optional<std::string>& fileOrUrl, Completion closure);

    /// The largest animation document, downloaded or read from a file (they are a few hundred kB).
    static constexpr size_t maxDocumentBytes = 16 * 1024 * 1024;
    /// How long one download may take in all, however steadily the server sends; tests shorten it.
    static inline long downloadTotalSeconds = 120;

    /// Recolours the animation the view shows now: every property matched by the key path
    /// ("**.Color", every fill and stroke colour, when none is given) takes the colour. A view
    /// without an animation is left alone, and a later animation keeps its own colours.
    static void setFilterColor(platform::AnimationView& view, const platform::Color& color,
                               const std::optional<std::string>& keypath = std::nullopt);

    /// The path of a bundle animation named by `source`, if the framework bundle holds one. A URL
    /// (a source with a scheme) names none; a name that is no plain file name is refused with a
    /// log line (KavriBundleHelper::acceptsResourceName), and the source then fails like a URL.
    static std::optional<std::string> bundleAnimationPath(const std::string& source);
    /// The bundle animation named by `source`, through the shared cache (a cached one is found
    /// by name, without touching the disk): none when the bundle holds no such animation, a null
    /// animation when its file does not parse.
    static std::optional<std::shared_ptr<platform::LottieAnimation>> bundleAnimation(const std::string& source);
    /// The key of the shared cache for the bundle animation of that name: derived from the
    /// framework bundle and the name.
    static std::string bundleCacheKey(const std::string& name);
    /// Starts a URL load through the shared cache (see loadedFrom).
    static void loadURL(const std::string& url, Completion closure);
};

}  // namespace kavri
