#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Bitmap.hpp"
#include "platform/media/PixelBuffer.hpp"
#include "platform/media/YpCbCr.hpp"

namespace kavri {

/// Turns a bitmap into raw pixel planes of a chosen pixel format: four 32-bit RGB orders, two
/// 24-bit orders, three 16-bit formats, four interleaved and four planar Y'CbCr formats (BT.601).
/// Assigning a different image converts it at once; for '420f' the planes also come as a pixel
/// buffer.
///
/// The converter owns its planes; they stay valid until the next conversion. It has no lock:
/// one owner uses it at a time (the image processor, under its processing lock).
class StillImageSource {
public:
    /// One output plane: its pixels and geometry (bytes per row may exceed width × pixel size).
    struct ImageBuffer {
        uint8_t* data = nullptr;
        size_t height = 0;
        size_t width = 0;
        size_t rowBytes = 0;
    };

    StillImageSource();

    platform::OSType pixelFormat() const { return pixelFormat_; }
    void setPixelFormat(platform::OSType format) { pixelFormat_ = format; }
    const platform::BitmapPtr& currentImage() const { return currentImage_; }
    /// Converts the image when it is not the one held already.
    void setCurrentImage(platform::BitmapPtr image);

    const std::array<ImageBuffer, 3>& planes() const { return planes_; }
    int planeCount() const { return planeCount_; }
    /// Status of the last conversion: 0 success, otherwise a MediaError code.
    int err() const { return err_; }
    const std::shared_ptr<platform::PixelBuffer>& pixelBuffer() const { return pixelBuffer_; }
    /// Format names (the format's constant name without its prefix) and their codes.
    static const std::map<std::string, platform::OSType>& supportedPixelFormats();

    /// Converts currentImage into pixelFormat.
    void generateSampleImage();

private:
    using Source = ImageBuffer;
    static std::vector<uint8_t> imageDataFromUIImage(const platform::Bitmap& image);

    int RGBA32to24bpp(const Source& source, platform::OSType format);
    int RGBA32to32bppRGBA(const Source& source, platform::OSType format);
    int RGBA32to16bpp(const Source& source, platform::OSType format);
    int RGBA32toInterleaved422YpCbCr(const Source& source, platform::OSType format);
    int RGBA32toInterleaved444YpCbCr(const Source& source, platform::OSType format);
    int RGBA32toInterleaved444AYpCbCr8(const Source& source, platform::OSType format);
    int RGBA32toInterleaved444YpCbCrA8(const Source& source, platform::OSType format);
    int RGBA32to2PlanarYpCbCr(const Source& source, platform::OSType format);
    int RGBA32to3PlanarYpCbCr(const Source& source, platform::OSType format);

    /// Allocates plane `index` of `height` rows of `rowBytes` (plus `spareRows` rows of slack).
    ImageBuffer& allocatePlane(size_t index, size_t height, size_t width, size_t rowBytes, size_t spareRows = 0);
    void releasePlanes();
    /// Interleaved 4:4:4 output with one byte layout per pixel given by `write`.
    template <typename Write>
    int interleaved444(const Source& source, size_t bytesPerPixel, Write write);

    const std::array<uint8_t, 4> permuteMap_kCVPixelFormatType_32ARGB{3, 0, 1, 2};
    const std::array<uint8_t, 4> permuteMap_kCVPixelFormatType_32BGRA{2, 1, 0, 3};
    const std::array<uint8_t, 4> permuteMap_kCVPixelFormatType_32ABGR{3, 2, 1, 0};
    const std::array<uint8_t, 4> permuteMap_kCVPixelFormatType_32RGBA{0, 1, 2, 3};
    const platform::YpCbCrPixelRange pixelRangeFull = platform::YpCbCrPixelRange::full();
    const platform::YpCbCrPixelRange pixelRangeVideoClamped = platform::YpCbCrPixelRange::videoClamped();

    platform::OSType pixelFormat_ = platform::PixelFormat::k32BGRA;
    platform::BitmapPtr currentImage_;
    std::array<ImageBuffer, 3> planes_{};
    std::array<std::vector<uint8_t>, 3> planeStorage_;
    int planeCount_ = 0;
    int err_ = 0;
    std::shared_ptr<platform::PixelBuffer> pixelBuffer_;
};

}  // namespace kavri
