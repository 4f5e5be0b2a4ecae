#include "platform/ui/ImageSurface.hpp"

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/foundation/PageAllocator.hpp"

namespace kavri::platform {

namespace {

struct SurfacePages {
    uint8_t* bytes;
    size_t size;
};

const cairo_user_data_key_t kPagesKey{};

void releasePages(void* data) {
    auto* pages = static_cast<SurfacePages*>(data);
    PageAllocator::release(pages->bytes, pages->size);
    delete pages;
}

}  // namespace

cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0) return cairo_image_surface_create(format, width, height);
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (!PageAllocator::takesOwnPages(size)) return cairo_image_surface_create(format, width, height);

    auto* pages = new (std::nothrow) SurfacePages{PageAllocator::allocate(size), size};
    if (pages == nullptr || pages->bytes == nullptr) {
        delete pages;
        return cairo_image_surface_create(format, width, height);
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pages->bytes, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kPagesKey, pages, releasePages) != CAIRO_STATUS_SUCCESS) {
        // The surface does not hold the pages: give them back now.
        cairo_surface_destroy(surface);
        releasePages(pages);
        return cairo_image_surface_create(format, width, height);
    }
    // Cairo knows a surface it allocated itself starts clear, and draws the first operations on it
    // by shortcuts that round a few blended pixels differently; clearing ours tells it the same, so
    // that a picture comes out the same whichever memory it was drawn in.
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace kavri::platform
