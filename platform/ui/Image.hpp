#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Color.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace kavri::platform {

enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

/// An immutable bitmap (32-bit premultiplied ARGB, Cairo's native format) with a scale: its
/// size in points is its pixel size divided by the scale. A template image draws only its
/// alpha, in the tint colour of the view that shows it. An animated image carries frames and a
/// total duration instead of one bitmap of its own (its first frame stands for it).
class Image {
public:
    /// Takes a Cairo ARGB32 image surface (one reference).
    Image(cairo_surface_t* surface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /// A PNG file; none when it cannot be read.
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1);
    /// PNG bytes; none when they are not a PNG.
    static std::shared_ptr<Image> fromPngData(const std::vector<uint8_t>& data, double scale = 1);
    /// Straight-alpha RGBA bytes, row by row.
    static std::shared_ptr<Image> fromRgba(int width, int height, const uint8_t* rgba, double scale = 1);
    /// A filled rectangle, handy for placeholders and tests.
    static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 1);
    static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, double duration);

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double scale() const { return scale_; }
    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }

    ImageRenderingMode renderingMode() const { return mode_; }
    /// The same pixels in another rendering mode.
    std::shared_ptr<Image> withRenderingMode(ImageRenderingMode mode) const;
    /// The image drawn into a new bitmap of `size` points at the same scale.
    std::shared_ptr<Image> resized(Size size) const;

    const std::vector<std::shared_ptr<Image>>& images() const { return frames_; }
    double duration() const { return duration_; }

    /// The colour of one pixel (straight alpha); transparent outside the bitmap.
    Color pixel(int x, int y) const;
    bool writePng(const std::string& path) const;
    std::vector<uint8_t> pngData() const;

    cairo_surface_t* surface() const { return surface_.get(); }

private:
    std::shared_ptr<cairo_surface_t> surface_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scale_ = 1;
    ImageRenderingMode mode_ = ImageRenderingMode::automatic;
    std::vector<std::shared_ptr<Image>> frames_;
    double duration_ = 0;
};

}  // namespace kavri::platform
