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
    /// document) through the shared cache:
    /// - no or an empty source, or a text that is neither a bundle animation nor a URL: the
    ///   completion never runs;
    /// - a bundle animation, or a URL already cached: the completion runs before this returns
    ///   (with none for a bundle file that does not parse);
    /// - any other URL: fetched (HTTPS, or a file URL read off the main queue) and the completion
    ///   runs later on the main queue, with none when the fetch fails, the status is not 2xx or
    ///   the content is no animation. Successful downloads are cached under the URL's text.
    ///   A file is read only when it is a regular file of at most `maxDocumentBytes`; a download
    ///   fails beyond that size, after 60 s without progress or after `downloadTotalSeconds`.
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

    /// Makes the view draw its current frame again after its animation was changed in place
    /// (colours, hidden layers); a playing view draws the change with its next frame.
    static void redraw(platform::AnimationView& view);

    /// The path of a bundle animation named by `source`, if the framework bundle holds one. A URL
    /// (a source with a scheme) names none; a name that is no plain file name is refused with a
    /// log line (KavriBundleHelper::acceptsResourceName), and the source then fails like a URL.
    static std::optional<std::string> bundleAnimationPath(const std::string& source);
    /// Loads a bundle animation by its path through the shared cache.
    static std::shared_ptr<platform::LottieAnimation> loadBundleAnimation(const std::string& path);
    /// Starts a URL load through the shared cache (see loadedFrom).
    static void loadURL(const std::string& url, Completion closure);
};

}  // namespace kavri
