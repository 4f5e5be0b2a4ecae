/*
 * Wraps an rlottie animation parsed from a file path or from JSON text, and keeps the source, the
 * colour overrides and the hidden layers so that load() can parse it again whenever one of them
 * changes. The factories construct an instance and return null when its parse failed. setColor and
 * setLayerHidden record the change and swap in a fresh parse, keeping the old animation if that
 * reload fails. copy() parses the same source into an independent instance. render() draws one
 * frame synchronously into a Cairo ARGB32 surface wrapped as an Image, and every parse bumps a
 * process-wide counter.
 */
#include "platform/ui/LottieAnimation.hpp"

#include <cairo.h>
#include <rlottie.h>

#include <algorithm>
#include <atomic>

#include "platform/ui/ImageSurface.hpp"

namespace kavri::platform {

namespace {
// Incremented by every call to load(); atomic, so increments from concurrent loads are not lost.
std::atomic<size_t> parses{0};
}  // namespace

size_t LottieAnimation::parseCount() {
    return parses.load();
}

// animation_ is declared after colors_ and hiddenLayers_, so load() runs with the moved strings
// and with empty override sets; a failed parse leaves animation_ null, which every factory checks.
LottieAnimation::LottieAnimation(std::string path, std::string json, std::string cacheKey)
    : path_(std::move(path)), json_(std::move(json)), cacheKey_(std::move(cacheKey)), animation_(load()) {}

LottieAnimation::~LottieAnimation() = default;

std::unique_ptr<rlottie::Animation> LottieAnimation::load() const {
    // No file cache: a file that changes on disk is read anew.
    ++parses;
    // An empty path means the source is the JSON text held in json_.
    auto animation = path_.empty() ? rlottie::Animation::loadFromData(json_, cacheKey_, "", false)
                                   : rlottie::Animation::loadFromFile(path_, false);
    // A document with no frames is treated like a failed parse, which also keeps the totalFrames()
    // - 1 in render() from wrapping round.
    if (!animation || animation->totalFrame() == 0) return nullptr;
    // The key path's trailing property is dropped before matching: "Layer.Group.Color" becomes
    // "Layer.Group", "**.Color" becomes "**", and a bare ".Color" leaves an empty path that turns
    // into "**", matching every layer. The same colour is set for both fills and strokes.
    for (auto& [keyPath, color] : colors_) {
        std::string path = keyPath;
        const std::string suffix = ".Color";
        if (path.ends_with(suffix)) {
            path.erase(path.size() - suffix.size());
        }
        if (path.empty()) path = "**";
        // Only red, green and blue are passed on; the colour's alpha is not applied.
        rlottie::Color c(static_cast<float>(color.red), static_cast<float>(color.green),
                         static_cast<float>(color.blue));
        animation->setValue<rlottie::Property::FillColor>(path, c);
        animation->setValue<rlottie::Property::StrokeColor>(path, c);
    }
    // rlottie does not apply a transform opacity to a whole layer: its fills and strokes go.
    for (const auto& name : hiddenLayers_) {
        // "name.**" matches everything below the top-level layer called name.
        animation->setValue<rlottie::Property::FillOpacity>(name + ".**", 0.0f);
        animation->setValue<rlottie::Property::StrokeOpacity>(name + ".**", 0.0f);
    }
    return animation;
}

std::shared_ptr<LottieAnimation> LottieAnimation::fromFile(const std::string& path) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<LottieAnimation> animation(new LottieAnimation(path, {}, {}));
    return animation->animation_ ? animation : nullptr;
}

std::shared_ptr<LottieAnimation> LottieAnimation::fromData(const std::string& json, const std::string& cacheKey) {
    // Empty JSON is rejected before any parse, so it does not add to parseCount().
    if (json.empty()) return nullptr;
    std::shared_ptr<LottieAnimation> animation(new LottieAnimation({}, json, cacheKey));
    return animation->animation_ ? animation : nullptr;
}

double LottieAnimation::frameRate() const {
    // animation_ is non-null here, because every factory and copy() return only instances whose
    // parse succeeded, and the setters keep the old animation when a reload fails.
    return animation_->frameRate();
}
size_t LottieAnimation::totalFrames() const {
    return animation_->totalFrame();
}
double LottieAnimation::duration() const {
    return animation_->duration();
}

Size LottieAnimation::size() const {
    size_t w = 0, h = 0;
    animation_->size(w, h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

std::shared_ptr<LottieAnimation> LottieAnimation::copy() const {
    // The constructor parses the source once without overrides; when there are overrides, a second
    // parse applies them, so a copy counts one or two parses.
    std::shared_ptr<LottieAnimation> twin(new LottieAnimation(path_, json_, cacheKey_));
    twin->colors_ = colors_;
    twin->hiddenLayers_ = hiddenLayers_;
    if (!colors_.empty() || !hiddenLayers_.empty()) twin->animation_ = twin->load();
    return twin->animation_ ? twin : nullptr;
}

void LottieAnimation::setColor(const std::string& keyPath, const Color& color) {
    colors_[keyPath] = color;
    // A failed reload keeps the current animation, but colors_ still holds the new override, which
    // the next successful reload or copy applies.
    if (auto reloaded = load()) animation_ = std::move(reloaded);
}

std::vector<std::string> LottieAnimation::layerNames() const {
    std::vector<std::string> names;
    // The first element of each layer tuple is its name.
    for (const auto& layer : animation_->layers()) names.push_back(std::get<0>(layer));
    return names;
}

std::optional<double> LottieAnimation::markerFrame(const std::string& name) const {
    for (const auto& marker : animation_->markers()) {
        // The first marker with the name wins; its second element is its frame.
        if (std::get<0>(marker) == name) return static_cast<double>(std::get<1>(marker));
    }
    return std::nullopt;
}

void LottieAnimation::setLayerHidden(const std::string& name, bool hidden) {
    // Nothing changes when the state already matches, which avoids a needless parse.
    if (hidden == hiddenLayers_.contains(name)) return;
    if (hidden) {
        hiddenLayers_.insert(name);
    } else {
        hiddenLayers_.erase(name);
    }
    if (auto reloaded = load()) animation_ = std::move(reloaded);
}

std::shared_ptr<Image> LottieAnimation::render(size_t frame, int pixelWidth, int pixelHeight, double scale) const {
    // A non-positive size gives null rather than an empty surface.
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    // Cairo must be flushed before its pixel data is written directly, and marked dirty after, so
    // that it drops any cached state.
    cairo_surface_flush(surface);
    auto* buffer = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    rlottie::Surface target(buffer, static_cast<size_t>(pixelWidth), static_cast<size_t>(pixelHeight), stride);
    // Both rlottie and Cairo use premultiplied 32-bit ARGB in native byte order.
    animation_->renderSync(std::min(frame, totalFrames() - 1), target);
    cairo_surface_mark_dirty(surface);
    // The scale makes the image's point size the pixel size divided by scale.
    return std::make_shared<Image>(surface, scale);
}

}  // namespace kavri::platform
