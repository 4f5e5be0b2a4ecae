/*
 * Builds Images from PNG files, PNG bytes, straight-alpha RGBA, a fill colour or a list of frames,
 * and reads pixels back and writes PNGs. Bitmaps decoded or drawn here go through adopt(), which
 * drops Cairo error surfaces and converts other formats to ARGB32. An Image owns one surface
 * reference through a shared pointer whose deleter destroys it, and withRenderingMode and animated
 * share a surface by taking another reference.
 */
#include "platform/ui/Image.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/ui/ImageSurface.hpp"

namespace kavri::platform {
namespace {

// Cursor over caller-owned bytes for Cairo's PNG stream reader; the vector must outlive the read.
struct PngReader {
    const std::vector<uint8_t>& data;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // A request for more bytes than remain fails the decode instead of reading past the data;
    // subtracting first keeps the check from overflowing.
    if (reader->data.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writePngChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    // Appends each chunk Cairo writes, gathering the whole PNG in memory.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

/// Adopts a surface when it is a usable image; destroys it otherwise.
std::shared_ptr<Image> adopt(cairo_surface_t* surface, double scale) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_INVALID) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // Bring RGB24 and A8 files to the one format the layer draws with.
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        cairo_surface_t* argb = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = argb;
        // The converted surface can itself be an error surface when memory runs out; it is dropped
        // rather than wrapped.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    return std::make_shared<Image>(surface, scale);
}

}  // namespace

// A non-positive scale falls back to 1, so size() never divides by zero or flips sign.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface, cairo_surface_destroy),
      pixelWidth_(cairo_image_surface_get_width(surface)),
      pixelHeight_(cairo_image_surface_get_height(surface)),
      scale_(scale > 0 ? scale : 1) {}

Image::~Image() = default;

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale) {
    return adopt(cairo_image_surface_create_from_png(path.c_str()), scale);
}

std::shared_ptr<Image> Image::fromPngData(const std::vector<uint8_t>& data, double scale) {
    PngReader reader{data};
    return adopt(cairo_image_surface_create_from_png_stream(readPng, &reader), scale);
}

std::shared_ptr<Image> Image::fromRgba(int width, int height, const uint8_t* rgba, double scale) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    // Flushing before writing the pixel memory directly, and marking it dirty afterwards, keeps
    // Cairo's view of the surface in step.
    cairo_surface_flush(surface);
    unsigned char* base = cairo_image_surface_get_data(surface);
    // A size Cairo cannot hold (a side above 32,767 pixels) or memory it could not get gives an
    // error surface without pixels.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || base == nullptr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + y * stride);
        for (int x = 0; x < width; ++x) {
            // The index is computed in size_t so width times height cannot overflow int.
            const uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            uint32_t a = p[3];
            // Premultiplies with rounding: a channel of 200 at alpha 128 gives (25600 + 127) / 255
            // = 100.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            // Alpha goes in the top byte of a native-endian word, which is Cairo's ARGB32 layout.
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return adopt(surface, scale);
}

std::shared_ptr<Image> Image::filled(Size size, const Color& color, double scale) {
    // Pixel size is points times scale, rounded and at least 1: 10.3 points at scale 2 give 21
    // pixels.
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adopt(surface, scale);
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, double duration) {
    std::erase(frames, nullptr);
    if (frames.empty()) return nullptr;
    // The animated image shows its first frame's bitmap, holding its own reference so either Image
    // can be released first.
    cairo_surface_t* first = cairo_surface_reference(frames.front()->surface());
    auto image = std::make_shared<Image>(first, frames.front()->scale());
    image->frames_ = std::move(frames);
    image->duration_ = std::max(0.0, duration);
    return image;
}

std::shared_ptr<Image> Image::withRenderingMode(ImageRenderingMode mode) const {
    auto copy = std::make_shared<Image>(cairo_surface_reference(surface_.get()), scale_);
    copy->mode_ = mode;
    copy->frames_ = frames_;
    copy->duration_ = duration_;
    return copy;
}

std::shared_ptr<Image> Image::resized(Size size) const {
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale_)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale_)));
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // Each axis is scaled separately, so the aspect ratio follows `size` rather than the source.
    cairo_scale(cr, static_cast<double>(w) / pixelWidth_, static_cast<double>(h) / pixelHeight_);
    cairo_set_source_surface(cr, surface_.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = adopt(surface, scale_);
    // The rendering mode carries over; frames and duration do not, so a resized animated image is
    // a still.
    if (image) image->mode_ = mode_;
    return image;
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
    cairo_surface_flush(surface_.get());
    const unsigned char* base = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    uint32_t v = reinterpret_cast<const uint32_t*>(base + y * stride)[x];
    double a = (v >> 24) / 255.0;
    if (a == 0) return Color::clear();
    // Undoes premultiplication: a stored red of 100 at alpha 128 gives 100 / 128 ≈ 0.78; a fully
    // transparent pixel returned clear above, avoiding division by zero.
    auto channel = [&](int shift) { return ((v >> shift) & 0xFF) / 255.0 / a; };
    return {channel(16), channel(8), channel(0), a};
}

bool Image::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(surface_.get(), writePngChunk, &out);
    return out;
}

}  // namespace kavri::platform
