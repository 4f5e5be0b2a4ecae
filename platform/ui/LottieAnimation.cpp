#include "platform/ui/LottieAnimation.hpp"

#include <cairo.h>
#include <rlottie.h>

#include <algorithm>

namespace kavri::platform {

LottieAnimation::LottieAnimation(std::unique_ptr<rlottie::Animation> animation) : animation_(std::move(animation)) {}

LottieAnimation::~LottieAnimation() = default;

std::shared_ptr<LottieAnimation> LottieAnimation::fromFile(const std::string& path) {
    // No cache: a file that changes on disk is read anew.
    auto animation = rlottie::Animation::loadFromFile(path, false);
    if (!animation || animation->totalFrame() == 0) return nullptr;
    return std::shared_ptr<LottieAnimation>(new LottieAnimation(std::move(animation)));
}

std::shared_ptr<LottieAnimation> LottieAnimation::fromData(const std::string& json, const std::string& cacheKey) {
    if (json.empty()) return nullptr;
    auto animation = rlottie::Animation::loadFromData(json, cacheKey, "", !cacheKey.empty());
    if (!animation || animation->totalFrame() == 0) return nullptr;
    return std::shared_ptr<LottieAnimation>(new LottieAnimation(std::move(animation)));
}

double LottieAnimation::frameRate() const { return animation_->frameRate(); }
size_t LottieAnimation::totalFrames() const { return animation_->totalFrame(); }
double LottieAnimation::duration() const { return animation_->duration(); }

Size LottieAnimation::size() const {
    size_t w = 0, h = 0;
    animation_->size(w, h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

void LottieAnimation::setColor(const std::string& keyPath, const Color& color) {
    std::string path = keyPath;
    const std::string suffix = ".Color";
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        path.erase(path.size() - suffix.size());
    }
    if (path.empty()) path = "**";
    rlottie::Color c(static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue));
    animation_->setValue<rlottie::Property::FillColor>(path, c);
    animation_->setValue<rlottie::Property::StrokeColor>(path, c);
    // rlottie matches a key path against layer, group and shape names below it.
    if (path != "**") {
        animation_->setValue<rlottie::Property::FillColor>(path + ".**", c);
        animation_->setValue<rlottie::Property::StrokeColor>(path + ".**", c);
    }
}

std::shared_ptr<Image> LottieAnimation::render(size_t frame, int pixelWidth, int pixelHeight, double scale) const {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_surface_flush(surface);
    auto* buffer = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    rlottie::Surface target(buffer, static_cast<size_t>(pixelWidth), static_cast<size_t>(pixelHeight), stride);
    // Both rlottie and Cairo use premultiplied 32-bit ARGB in native byte order.
    animation_->renderSync(std::min(frame, totalFrames() - 1), target);
    cairo_surface_mark_dirty(surface);
    return std::make_shared<Image>(surface, scale);
}

}  // namespace kavri::platform
