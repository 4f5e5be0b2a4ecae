#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Image.hpp"

namespace rlottie {
class Animation;
}

namespace kavri::platform {

/// A vector animation (Lottie JSON) played by rlottie: its frame rate, frame count and size, a
/// frame rendered to a bitmap, and colour overrides by key path.
class LottieAnimation {
public:
    /// None when the file is missing or not an animation.
    static std::shared_ptr<LottieAnimation> fromFile(const std::string& path);
    /// `cacheKey` may be empty; a non-empty key lets rlottie share parsed data.
    static std::shared_ptr<LottieAnimation> fromData(const std::string& json, const std::string& cacheKey = {});
    ~LottieAnimation();

    double frameRate() const;
    /// Frames 0 ... totalFrames() - 1.
    size_t totalFrames() const;
    double duration() const;
    Size size() const;

    /// Fills and strokes matched by `keyPath` take `color`. The key path's last part names the
    /// property, as in "**.Color" (every colour) or "Layer.Group.Color"; "**" stands for any
    /// number of layers. rlottie takes overrides only before its first frame, so the animation
    /// is loaded anew from its source with every override.
    void setColor(const std::string& keyPath, const Color& color);
    /// The names of the top-level layers, in the document's order.
    std::vector<std::string> layerNames() const;
    /// The frame of a named marker; none when the document has no such marker.
    std::optional<double> markerFrame(const std::string& name) const;
    /// Shows or hides a top-level layer with everything in it (its fills and strokes become
    /// transparent; shown again, they draw fully opaque). Like colours, this reloads the source.
    void setLayerHidden(const std::string& name, bool hidden);
    bool isLayerHidden(const std::string& name) const { return hiddenLayers_.contains(name); }
    /// An independent animation of the same source with the same colour overrides.
    std::shared_ptr<LottieAnimation> copy() const;
    /// How many times the process has parsed a document into an animation so far (every
    /// fromFile, fromData and copy, and every colour or layer change): what a cache of parsed
    /// animations saves, for tests and benchmarks to observe.
    static size_t parseCount();
    /// The frame rendered into a bitmap of `pixelSize`, keeping the aspect ratio.
    std::shared_ptr<Image> render(size_t frame, int pixelWidth, int pixelHeight, double scale) const;

private:
    LottieAnimation(std::string path, std::string json, std::string cacheKey);
    /// Loads the source and applies the colour overrides; null when the source is no animation.
    std::unique_ptr<rlottie::Animation> load() const;

    std::string path_;
    std::string json_;
    std::string cacheKey_;
    std::map<std::string, Color> colors_;
    std::set<std::string> hiddenLayers_;
    std::unique_ptr<rlottie::Animation> animation_;
};

}  // namespace kavri::platform
