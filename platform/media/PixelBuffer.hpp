#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kavri::platform {

/// A pixel format code: the big-endian four-character code ('420f') or, for the 24- and 32-bit
/// RGB formats, the plain numbers 24 and 32.
using OSType = uint32_t;

constexpr OSType fourCharCode(const char (&code)[5]) {
    return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

namespace PixelFormat {
constexpr OSType k24RGB = 24;
constexpr OSType k24BGR = fourCharCode("24BG");
constexpr OSType k32ARGB = 32;
constexpr OSType k32BGRA = fourCharCode("BGRA");
constexpr OSType k32ABGR = fourCharCode("ABGR");
constexpr OSType k32RGBA = fourCharCode("RGBA");
constexpr OSType k16LE555 = fourCharCode("L555");
constexpr OSType k16LE5551 = fourCharCode("5551");
constexpr OSType k16LE565 = fourCharCode("L565");
constexpr OSType k422YpCbCr8 = fourCharCode("2vuy");
constexpr OSType k444YpCbCr8 = fourCharCode("v308");
constexpr OSType k4444AYpCbCr8 = fourCharCode("y408");
constexpr OSType k4444YpCbCrA8 = fourCharCode("v408");
/// 8-bit 4:2:0, a luminance plane and an interleaved CbCr plane at half resolution.
constexpr OSType k420YpCbCr8BiPlanarVideoRange = fourCharCode("420v");
constexpr OSType k420YpCbCr8BiPlanarFullRange = fourCharCode("420f");
constexpr OSType k420YpCbCr8Planar = fourCharCode("y420");
constexpr OSType k420YpCbCr8PlanarFullRange = fourCharCode("f420");
}  // namespace PixelFormat

/// Pixels of one image in memory, in one of the bi-planar Y'CbCr 4:2:0 formats or one of the
/// 32-bit RGB formats, each plane with its own row stride.
///
/// Chroma planes of odd-sized 4:2:0 buffers are rounded up (a 1081 × 1921 buffer has a 541 × 961
/// CbCr plane). The base addresses stay valid for the buffer's life; lock and unlock mark access
/// as the platform requires and are counted so that callers can be checked for balance. A buffer
/// is shared between threads by std::shared_ptr; its pixels are written only by its producer
/// before it is handed out.
class PixelBuffer {
public:
    /// A new buffer with rows padded to `rowAlignment` bytes; nullptr for an unsupported format or
    /// a size below 1 × 1.
    static std::shared_ptr<PixelBuffer> create(int width, int height, OSType format, size_t rowAlignment = 64);
    /// A new buffer with the given bytes per row for each plane (at least the plane's packed row);
    /// nullptr when a stride is too small or the format is unsupported.
    static std::shared_ptr<PixelBuffer> createWithBytesPerRow(int width, int height, OSType format,
                                                              const std::vector<size_t>& bytesPerRow);

    static bool isSupportedFormat(OSType format);

    /// Buffers alive now in the process, for diagnostics and for tests that check a session lets
    /// go of every frame it took.
    static size_t liveCount();

    ~PixelBuffer();

    int width() const { return width_; }
    int height() const { return height_; }
    OSType pixelFormat() const { return format_; }
    bool isPlanar() const { return planes_.size() > 1; }
    size_t planeCount() const { return planes_.size(); }

    /// Plane geometry; an index past the planes gives nullptr and 0.
    uint8_t* baseAddressOfPlane(size_t plane);
    const uint8_t* baseAddressOfPlane(size_t plane) const;
    size_t bytesPerRowOfPlane(size_t plane) const;
    int widthOfPlane(size_t plane) const;
    int heightOfPlane(size_t plane) const;
    /// Bytes per pixel of a plane (1 for luminance, 2 for CbCr pairs, 4 for 32-bit RGB).
    int bytesPerPixelOfPlane(size_t plane) const;

    void lockBaseAddress() { ++locks_; }
    void unlockBaseAddress() { --locks_; }
    /// Locks not yet matched by an unlock.
    int lockCount() const { return locks_.load(); }

    /// Descriptive attachments (colour space and the like) that copies carry over.
    std::map<std::string, std::string> attachments;

private:
    struct Plane {
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
        size_t bytesPerRow = 0;
        size_t offset = 0;
    };
    PixelBuffer();
    static std::vector<Plane> planeLayout(int width, int height, OSType format);

    int width_ = 0;
    int height_ = 0;
    OSType format_ = 0;
    std::vector<Plane> planes_;
    // The pixels. A frame-sized block comes from the system's pages and goes back to them with
    // the buffer (PageAllocator); smaller ones come from the heap.
    struct StorageRelease {
        size_t size;
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t[], StorageRelease> storage_;
    std::atomic<int> locks_{0};
};

}  // namespace kavri::platform
