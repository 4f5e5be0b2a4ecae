/*
 * Implements PixelBuffer. A layout table maps each supported format to its planes. create derives
 * padded strides and passes them to createWithBytesPerRow. That function lays the planes end to
 * end in one PageAllocator block and records each plane's offset. A process-wide atomic counts
 * live buffers from the constructor and destructor. The plane accessors read the stored table and
 * give null or zero past its end.
 */
#include "platform/media/PixelBuffer.hpp"

#include <new>

#include "platform/foundation/PageAllocator.hpp"

namespace kavri::platform {

namespace {
// Relaxed ordering is enough here: the count is only read as a number and synchronises nothing
// else.
std::atomic<size_t> liveBuffers{0};
}  // namespace

void PixelBuffer::StorageRelease::operator()(uint8_t* bytes) const {
    // The deleter carries the block's byte size because PageAllocator::release takes it back with
    // that size.
    PageAllocator::release(bytes, size);
}

PixelBuffer::PixelBuffer() {
    liveBuffers.fetch_add(1, std::memory_order_relaxed);
}

PixelBuffer::~PixelBuffer() {
    liveBuffers.fetch_sub(1, std::memory_order_relaxed);
}

size_t PixelBuffer::liveCount() {
    return liveBuffers.load(std::memory_order_relaxed);
}

std::vector<PixelBuffer::Plane> PixelBuffer::planeLayout(int width, int height, OSType format) {
    if (width < 1 || height < 1) return {};
    switch (format) {
        case PixelFormat::k420YpCbCr8BiPlanarFullRange:
        case PixelFormat::k420YpCbCr8BiPlanarVideoRange:
            // The chroma plane halves each dimension, rounding up, and holds interleaved Cb, Cr
            // byte pairs. For example, 1921 × 1081 gives a 961 × 541 plane of 2 bytes per pixel.
            return {Plane{width, height, 1}, Plane{(width + 1) / 2, (height + 1) / 2, 2}};
        case PixelFormat::k32ARGB:
        case PixelFormat::k32BGRA:
        case PixelFormat::k32ABGR:
        case PixelFormat::k32RGBA: return {Plane{width, height, 4}};
        // Any other format yields no planes, which every caller reads as unsupported.
        default: return {};
    }
}

bool PixelBuffer::isSupportedFormat(OSType format) {
    // 1 × 1 is the smallest size planeLayout accepts, so an empty result here can only mean the
    // format is unsupported.
    return !planeLayout(1, 1, format).empty();
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, OSType format, size_t rowAlignment) {
    auto planes = planeLayout(width, height, format);
    if (planes.empty()) return nullptr;
    // Zero alignment is taken as 1, meaning packed rows; without this the rounding below would
    // divide by zero.
    if (rowAlignment == 0) rowAlignment = 1;
    std::vector<size_t> strides;
    for (const auto& plane : planes) {
        size_t packed = static_cast<size_t>(plane.width) * static_cast<size_t>(plane.bytesPerPixel);
        // Rounds the packed row up to the alignment. For example, a 1921-pixel RGBA row of 7684
        // bytes pads to 7744 at 64, and a 1920-byte CbCr row stays 1920.
        strides.push_back((packed + rowAlignment - 1) / rowAlignment * rowAlignment);
    }
    return createWithBytesPerRow(width, height, format, strides);
}

std::shared_ptr<PixelBuffer> PixelBuffer::createWithBytesPerRow(int width, int height, OSType format,
                                                                const std::vector<size_t>& bytesPerRow) {
    auto planes = planeLayout(width, height, format);
    // Exactly one stride per plane is required.
    if (planes.empty() || bytesPerRow.size() != planes.size()) return nullptr;
    // The buffer is constructed before validation. An early return below destroys it through the
    // shared_ptr, so the live count stays balanced.
    std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
    size_t offset = 0;
    for (size_t i = 0; i < planes.size(); ++i) {
        auto& plane = planes[i];
        if (bytesPerRow[i] < static_cast<size_t>(plane.width) * static_cast<size_t>(plane.bytesPerPixel)) {
            return nullptr;
        }
        plane.bytesPerRow = bytesPerRow[i];
        plane.offset = offset;
        // Planes are stored back to back. For 1920 × 1080 '420f' at 64-byte alignment, luma takes
        // 2,073,600 bytes at offset 0. CbCr starts at 2,073,600 with 1920 × 540 bytes, for a total
        // of 3,110,400.
        offset += plane.bytesPerRow * static_cast<size_t>(plane.height);
    }
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->format_ = format;
    buffer->planes_ = std::move(planes);
    // A buffer's producer writes all of its pixels before handing it out.
    buffer->storage_ =
        std::unique_ptr<uint8_t[], StorageRelease>(PageAllocator::allocate(offset, true), StorageRelease{offset});
    // A null block throws rather than returning a buffer whose planes point nowhere.
    if (!buffer->storage_) throw std::bad_alloc();
    return buffer;
}

uint8_t* PixelBuffer::baseAddressOfPlane(size_t plane) {
    // Each plane's offset is in bytes from the start of the single block.
    return plane < planes_.size() ? storage_.get() + planes_[plane].offset : nullptr;
}

const uint8_t* PixelBuffer::baseAddressOfPlane(size_t plane) const {
    return plane < planes_.size() ? storage_.get() + planes_[plane].offset : nullptr;
}

size_t PixelBuffer::bytesPerRowOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].bytesPerRow : 0;
}

int PixelBuffer::widthOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].width : 0;
}

int PixelBuffer::heightOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].height : 0;
}

int PixelBuffer::bytesPerPixelOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].bytesPerPixel : 0;
}

}  // namespace kavri::platform
