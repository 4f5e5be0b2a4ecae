#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GifDecoder.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ImageView.hpp"

namespace kavri {

/// A decoded GIF: the total duration in whole milliseconds and the frames, a frame shown for k
/// common periods repeated k times, so that playing the list at duration / count per entry
/// keeps the GIF's timing.
struct DecodedGif {
    int64_t duration = 0;
    std::vector<std::shared_ptr<platform::Image>> images;
};

/// GIF operations of the public image interface. Failures give none and a line on standard
/// output beginning "KavriGif: ". Stateless; callable from any thread.
struct UIImageGifExtension {
    static constexpr const char* tag = "KavriGif: ";

    /// The "<name>.gif" resource of the framework bundle, as an animated image.
    static std::shared_ptr<platform::Image> gifName(const std::string& name);
    /// The named data asset of the host application's bundle, as an animated image.
    static std::shared_ptr<platform::Image> gifAsset(const std::string& asset);
    static std::shared_ptr<platform::Image> gifData(const std::vector<uint8_t>& data);
    /// The content of a URL (a file URL, or HTTPS read on the calling thread), as an animated
    /// image. A file is read only when it is a regular file, and a file or a download only up
    /// to `maxGifBytes`.
    static std::shared_ptr<platform::Image> gifUrl(const std::string& url);
    static constexpr size_t maxGifBytes = 16 * 1024 * 1024;

    /// Decodes GIF bytes; none (and the image-source line) when they are no GIF.
    static std::optional<DecodedGif> loadGifInfo(const std::vector<uint8_t>& data);
    /// The frames of a decoded source as an evenly timed list.
    static DecodedGif loadGifInfo(const platform::GifFrames& source);
    /// One frame's delay in seconds: the delay its graphic control block states when above 0,
    /// else 0.1 s (the platform's clamped delay for 0, and the delay of a frame without one).
    static double delayForImageAtIndex(size_t index, const platform::GifFrames& source);

    /// Decode on the global queue, then show the result (none included) on the main queue.
    static void loadGifName(const std::shared_ptr<platform::ImageView>& view, const std::string& name);
    static void loadGifAsset(const std::shared_ptr<platform::ImageView>& view, const std::string& asset);

    /// Writes one of the component's lines.
    static void print(const std::string& text);
    static std::string quoted(const std::string& name) { return " \"" + name + "\" "; }
};

}  // namespace kavri
