/*
 * Converts one still image into the pixel layout named by pixelFormat_. setCurrentImage() stores
 * the image and calls generateSampleImage(), which takes a premultiplied RGBA copy, picks the
 * converter for the format and lets it fill planes_ from planeStorage_ through allocatePlane(),
 * keeping the result code in err_. For the bi-planar full-range format the planes are then copied
 * into a platform pixel buffer; the other formats in the table drop pixelBuffer_. The Y'CbCr
 * converters share one ITU-R 601 matrix and differ in range, byte order and chroma subsampling.
 */
#include "basics/video/StillImageSource.hpp"

#include <algorithm>
#include <cstring>

namespace kavri {

using platform::MediaError::kInvalidImageFormat;
using platform::MediaError::kInvalidParameter;
using platform::MediaError::kNoError;
namespace PixelFormat = platform::PixelFormat;

namespace {

// Shared by every Y'CbCr converter; only the range handed to generate() differs between them.
const platform::YpCbCrMatrix kMatrix = platform::YpCbCrMatrix::ITU_R_601_4();

/// The Y'CbCr code triple of one RGB pixel.
struct YpCbCrPixel {
    uint8_t y, cb, cr;
};

// Reads R, G and B from the first three bytes; alpha is not used. Chroma comes back as floats and
// is encoded separately so that the 4:2:2 path can average two pixels before encoding.
YpCbCrPixel toYpCbCr(const platform::RGBToYpCbCr& conversion, const uint8_t* rgba) {
    float cb, cr;
    conversion.chroma(rgba[0], rgba[1], rgba[2], cb, cr);
    return {conversion.luminance(rgba[0], rgba[1], rgba[2]), conversion.chromaCode(cb), conversion.chromaCode(cr)};
}

}  // namespace

StillImageSource::StillImageSource() = default;

const std::map<std::string, platform::OSType>& StillImageSource::supportedPixelFormats() {
    // Built once, on the first call; each name here also has a converter in
    // generateSampleImage()'s table.
    static const std::map<std::string, platform::OSType> formats{
        {"24RGB", PixelFormat::k24RGB},
        {"24BGR", PixelFormat::k24BGR},
        {"32ARGB", PixelFormat::k32ARGB},
        {"32BGRA", PixelFormat::k32BGRA},
        {"32ABGR", PixelFormat::k32ABGR},
        {"32RGBA", PixelFormat::k32RGBA},
        {"16LE555", PixelFormat::k16LE555},
        {"16LE5551", PixelFormat::k16LE5551},
        {"16LE565", PixelFormat::k16LE565},
        {"422YpCbCr8", PixelFormat::k422YpCbCr8},
        {"444YpCbCr8", PixelFormat::k444YpCbCr8},
        {"4444AYpCbCr8", PixelFormat::k4444AYpCbCr8},
        {"4444YpCbCrA8", PixelFormat::k4444YpCbCrA8},
        {"420YpCbCr8BiPlanarVideoRange", PixelFormat::k420YpCbCr8BiPlanarVideoRange},
        {"420YpCbCr8BiPlanarFullRange", PixelFormat::k420YpCbCr8BiPlanarFullRange},
        {"420YpCbCr8Planar", PixelFormat::k420YpCbCr8Planar},
        {"420YpCbCr8PlanarFullRange", PixelFormat::k420YpCbCr8PlanarFullRange},
    };
    return formats;
}

void StillImageSource::setCurrentImage(platform::BitmapPtr image) {
    // Setting the same image again does not repeat the conversion.
    if (image == currentImage_) return;
    currentImage_ = std::move(image);
    generateSampleImage();
}

std::vector<uint8_t> StillImageSource::imageDataFromUIImage(const platform::Bitmap& image) {
    // Premultiplied R, G, B, A, as a drawing context with premultiplied-last alpha holds them.
    const cv::Mat rgba = image.rgba();
    // Output rows are packed at width × 4 bytes whatever stride the matrix has, since each row is
    // read through ptr(y).
    std::vector<uint8_t> data(static_cast<size_t>(rgba.cols) * static_cast<size_t>(rgba.rows) * 4);
    for (int y = 0; y < rgba.rows; ++y) {
        const uint8_t* in = rgba.ptr<uint8_t>(y);
        uint8_t* out = data.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba.cols) * 4;
        for (int x = 0; x < rgba.cols * 4; x += 4) {
            const unsigned alpha = in[x + 3];
            // Rounded division by 255: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100;
            // alpha 255 keeps the colour, alpha 0 gives 0.
            for (int c = 0; c < 3; ++c) out[x + c] = static_cast<uint8_t>((in[x + c] * alpha + 127) / 255);
            out[x + 3] = static_cast<uint8_t>(alpha);
        }
    }
    return data;
}

void StillImageSource::generateSampleImage() {
    if (!currentImage_) return;
    // Member pointers of one signature; formats sharing a converter are told apart by the format
    // argument.
    static const std::map<platform::OSType, int (StillImageSource::*)(const Source&, platform::OSType)> conversions{
        {PixelFormat::k24RGB, &StillImageSource::RGBA32to24bpp},
        {PixelFormat::k24BGR, &StillImageSource::RGBA32to24bpp},
        {PixelFormat::k32ARGB, &StillImageSource::RGBA32to32bppRGBA},
        {PixelFormat::k32BGRA, &StillImageSource::RGBA32to32bppRGBA},
        {PixelFormat::k32ABGR, &StillImageSource::RGBA32to32bppRGBA},
        {PixelFormat::k32RGBA, &StillImageSource::RGBA32to32bppRGBA},
        {PixelFormat::k16LE555, &StillImageSource::RGBA32to16bpp},
        {PixelFormat::k16LE5551, &StillImageSource::RGBA32to16bpp},
        {PixelFormat::k16LE565, &StillImageSource::RGBA32to16bpp},
        {PixelFormat::k422YpCbCr8, &StillImageSource::RGBA32toInterleaved422YpCbCr},
        {PixelFormat::k444YpCbCr8, &StillImageSource::RGBA32toInterleaved444YpCbCr},
        {PixelFormat::k4444AYpCbCr8, &StillImageSource::RGBA32toInterleaved444AYpCbCr8},
        {PixelFormat::k4444YpCbCrA8, &StillImageSource::RGBA32toInterleaved444YpCbCrA8},
        {PixelFormat::k420YpCbCr8BiPlanarVideoRange, &StillImageSource::RGBA32to2PlanarYpCbCr},
        {PixelFormat::k420YpCbCr8BiPlanarFullRange, &StillImageSource::RGBA32to2PlanarYpCbCr},
        {PixelFormat::k420YpCbCr8Planar, &StillImageSource::RGBA32to3PlanarYpCbCr},
        {PixelFormat::k420YpCbCr8PlanarFullRange, &StillImageSource::RGBA32to3PlanarYpCbCr},
    };
    auto conversion = conversions.find(pixelFormat_);
    // A format outside the table converts nothing and keeps the previous results.
    if (conversion == conversions.end()) return;
    auto rgba = imageDataFromUIImage(*currentImage_);
    // Fields in order: data, height, width and row bytes, the rows packed as
    // imageDataFromUIImage() builds them.
    const Source source{rgba.data(), static_cast<size_t>(currentImage_->pixelHeight()),
                        static_cast<size_t>(currentImage_->pixelWidth()),
                        static_cast<size_t>(currentImage_->pixelWidth()) * 4};
    // err_ gets kNoError or the converter's error code.
    err_ = (this->*conversion->second)(source, pixelFormat_);
    // Frees the RGBA copy right after conversion; the later steps only read the planes.
    rgba.clear();
    rgba.shrink_to_fit();
    if (pixelFormat_ != PixelFormat::k420YpCbCr8BiPlanarFullRange) {
        pixelBuffer_.reset();
        return;
    }
    auto buffer = platform::PixelBuffer::create(static_cast<int>(source.width), static_cast<int>(source.height),
                                                PixelFormat::k420YpCbCr8BiPlanarFullRange);
    // When the buffer cannot be created or the conversion failed, the function returns before
    // assigning, so pixelBuffer_ keeps what it held.
    if (!buffer || err_ != kNoError) return;
    // Plane addresses are only written between lock and unlock.
    buffer->lockBaseAddress();
    for (size_t plane = 0; plane < 2; ++plane) {
        const auto& from = planes_[plane];
        // Storage size over row bytes counts spare rows too: a 5 × 3 image has 12 chroma bytes at
        // 6 per row, so 2 rows, capped by the buffer's plane height.
        const size_t rows =
            std::min(static_cast<size_t>(buffer->heightOfPlane(plane)), planeStorage_[plane].size() / from.rowBytes);
        // Capped by both strides, so a padded buffer row and a shorter source row are neither
        // overrun.
        const size_t bytes = std::min(from.rowBytes, buffer->bytesPerRowOfPlane(plane));
        for (size_t row = 0; row < rows; ++row) {
            std::memcpy(buffer->baseAddressOfPlane(plane) + row * buffer->bytesPerRowOfPlane(plane),
                        from.data + row * from.rowBytes, bytes);
        }
    }
    buffer->unlockBaseAddress();
    pixelBuffer_ = buffer;
}

void StillImageSource::releasePlanes() {
    // Swapping with an empty vector gives the memory back, which clear() alone would keep.
    for (auto& storage : planeStorage_) std::vector<uint8_t>().swap(storage);
    planes_ = {};
    planeCount_ = 0;
}

StillImageSource::ImageBuffer& StillImageSource::allocatePlane(size_t index, size_t height, size_t width,
                                                               size_t rowBytes, size_t spareRows) {
    // Zero-filled; spare rows lie beyond the reported height.
    planeStorage_[index].assign((height + spareRows) * rowBytes, 0);
    planes_[index] = {planeStorage_[index].data(), height, width, rowBytes};
    // planeCount_ follows the index just allocated, so planes are allocated in ascending order;
    // each plane has its own vector, so references to earlier planes stay valid.
    planeCount_ = static_cast<int>(index) + 1;
    return planes_[index];
}

int StillImageSource::RGBA32to32bppRGBA(const Source& source, platform::OSType format) {
    // The map gives, for each output byte, the source byte index; an unknown format returns
    // kInvalidImageFormat before the planes are touched.
    const std::array<uint8_t, 4>* map = nullptr;
    switch (format) {
        case PixelFormat::k32ARGB: map = &permuteMap_kCVPixelFormatType_32ARGB; break;
        case PixelFormat::k32BGRA: map = &permuteMap_kCVPixelFormatType_32BGRA; break;
        case PixelFormat::k32ABGR: map = &permuteMap_kCVPixelFormatType_32ABGR; break;
        case PixelFormat::k32RGBA: map = &permuteMap_kCVPixelFormatType_32RGBA; break;
        default: return kInvalidImageFormat;
    }
    releasePlanes();
    auto& plane = allocatePlane(0, source.height, source.width, source.width * 4);
    for (size_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.data + y * source.rowBytes;
        uint8_t* out = plane.data + y * plane.rowBytes;
        for (size_t x = 0; x < source.width * 4; x += 4) {
            for (size_t c = 0; c < 4; ++c) out[x + c] = in[x + (*map)[c]];
        }
    }
    return kNoError;
}

int StillImageSource::RGBA32to24bpp(const Source& source, platform::OSType format) {
    releasePlanes();
    auto& plane = allocatePlane(0, source.height, source.width, source.width * 3);
    // BGR reverses the first three bytes and alpha is dropped: (10, 20, 30, 255) becomes 30, 20,
    // 10.
    const bool bgr = format == PixelFormat::k24BGR;
    for (size_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.data + y * source.rowBytes;
        uint8_t* out = plane.data + y * plane.rowBytes;
        for (size_t x = 0; x < source.width; ++x) {
            for (size_t c = 0; c < 3; ++c) out[x * 3 + c] = in[x * 4 + (bgr ? 2 - c : c)];
        }
    }
    return kNoError;
}

int StillImageSource::RGBA32to16bpp(const Source& source, platform::OSType format) {
    releasePlanes();
    auto& plane = allocatePlane(0, source.height, source.width, source.width * 2);
    // Both 555 formats take the repacked layout; only 565 keeps the plain one.
    const bool to5551 = format != PixelFormat::k16LE565;
    for (size_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.data + y * source.rowBytes;
        uint8_t* out = plane.data + y * plane.rowBytes;
        for (size_t x = 0; x < source.width; ++x) {
            const uint8_t* pixel = in + x * 4;
            // Example: (255, 128, 0) gives 0xF800 | 0x400 | 0 = 0xFC00 in 565, repacked below as
            // 0xFC01.
            uint16_t value = static_cast<uint16_t>(((pixel[0] >> 3) << 11) | ((pixel[1] >> 2) << 5) | (pixel[2] >> 3));
            if (to5551) {
                // RGB565 repacked as RGBA5551, opaque, green losing its lowest bit.
                value = static_cast<uint16_t>(((value >> 11) << 11) | (((value >> 6) & 0x1f) << 6) |
                                              ((value & 0x1f) << 1) | 1);
            }
            // Low byte first: the little-endian order the format names carry.
            out[x * 2] = static_cast<uint8_t>(value & 0xff);
            out[x * 2 + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return kNoError;
}

int StillImageSource::RGBA32toInterleaved422YpCbCr(const Source& source, platform::OSType) {
    const auto conversion = platform::RGBToYpCbCr::generate(kMatrix, pixelRangeVideoClamped);
    // A failed conversion setup returns before releasePlanes(), so the previous planes stay.
    if (!conversion) return kInvalidParameter;
    releasePlanes();
    auto& plane = allocatePlane(0, source.height, source.width, source.width * 2, 0);
    // Pairs of pixels share their chroma: Cb Y'0 Cr Y'1; an odd last pixel pairs with itself.
    std::vector<uint8_t> row(((source.width + 1) / 2) * 4);
    for (size_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.data + y * source.rowBytes;
        for (size_t x = 0; x < source.width; x += 2) {
            const uint8_t* first = in + x * 4;
            const uint8_t* second = x + 1 < source.width ? first + 4 : first;
            float cb0, cr0, cb1, cr1;
            conversion->chroma(first[0], first[1], first[2], cb0, cr0);
            conversion->chroma(second[0], second[1], second[2], cb1, cr1);
            // x is even, so pair k starts at byte 4k of the scratch row.
            uint8_t* out = row.data() + x * 2;
            // The two pixels' float chroma is averaged, then encoded once.
            out[0] = conversion->chromaCode((cb0 + cb1) / 2);
            out[1] = conversion->luminance(first[0], first[1], first[2]);
            out[2] = conversion->chromaCode((cr0 + cr1) / 2);
            out[3] = conversion->luminance(second[0], second[1], second[2]);
        }
        // Copies plane.rowBytes, width × 2, from the scratch row: for width 5 the scratch holds 12
        // bytes and 10 are copied.
        std::memcpy(plane.data + y * plane.rowBytes, row.data(), plane.rowBytes);
    }
    return kNoError;
}

template <typename Write>
int StillImageSource::interleaved444(const Source& source, size_t bytesPerPixel, Write write) {
    const auto conversion = platform::RGBToYpCbCr::generate(kMatrix, pixelRangeVideoClamped);
    if (!conversion) return kInvalidParameter;
    releasePlanes();
    auto& plane = allocatePlane(0, source.height, source.width, source.width * bytesPerPixel);
    for (size_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.data + y * source.rowBytes;
        uint8_t* out = plane.data + y * plane.rowBytes;
        for (size_t x = 0; x < source.width; ++x) {
            // The writer gets the destination, the Y'CbCr codes and the source alpha byte.
            write(out + x * bytesPerPixel, toYpCbCr(*conversion, in + x * 4), in[x * 4 + 3]);
        }
    }
    return kNoError;
}

int StillImageSource::RGBA32toInterleaved444YpCbCr(const Source& source, platform::OSType) {
    return interleaved444(source, 3, [](uint8_t* out, YpCbCrPixel p, uint8_t) {
        // Three bytes per pixel in the order Cr, Y', Cb.
        out[0] = p.cr;
        out[1] = p.y;
        out[2] = p.cb;
    });
}

int StillImageSource::RGBA32toInterleaved444AYpCbCr8(const Source& source, platform::OSType) {
    return interleaved444(source, 4, [](uint8_t* out, YpCbCrPixel p, uint8_t alpha) {
        // Alpha first, then Y', Cb, Cr.
        out[0] = alpha;
        out[1] = p.y;
        out[2] = p.cb;
        out[3] = p.cr;
    });
}

int StillImageSource::RGBA32toInterleaved444YpCbCrA8(const Source& source, platform::OSType) {
    return interleaved444(source, 4, [](uint8_t* out, YpCbCrPixel p, uint8_t alpha) {
        // Cb, Y', Cr, then alpha last.
        out[0] = p.cb;
        out[1] = p.y;
        out[2] = p.cr;
        out[3] = alpha;
    });
}

int StillImageSource::RGBA32to2PlanarYpCbCr(const Source& source, platform::OSType format) {
    const auto conversion = platform::RGBToYpCbCr::generate(
        kMatrix, format == PixelFormat::k420YpCbCr8BiPlanarFullRange ? pixelRangeFull : pixelRangeVideoClamped);
    if (!conversion) return kInvalidParameter;
    releasePlanes();
    auto& luma = allocatePlane(0, source.height, source.width, source.width);
    // Odd sizes: the reported chroma plane is the halved size, the memory holds the rounded-up one.
    const size_t chromaRowBytes = ((source.width + 1) / 2) * 2;
    // Example 5 × 3: the chroma plane reports 2 × 1 at 6 row bytes, and its storage holds 2 rows,
    // 12 bytes, for the converter's rounded-up output.
    auto& chroma = allocatePlane(1, source.height / 2, source.width / 2, chromaRowBytes, source.height % 2);
    // Source pixels are 4 bytes apart with R, G and B at offsets 0, 1 and 2.
    conversion->convertTo420BiPlanar(source.data, source.rowBytes, 4, 0, 1, 2, static_cast<int>(source.width),
                                     static_cast<int>(source.height), luma.data, luma.rowBytes, chroma.data,
                                     chroma.rowBytes);
    return kNoError;
}

int StillImageSource::RGBA32to3PlanarYpCbCr(const Source& source, platform::OSType format) {
    const auto conversion = platform::RGBToYpCbCr::generate(
        kMatrix, format == PixelFormat::k420YpCbCr8PlanarFullRange ? pixelRangeFull : pixelRangeVideoClamped);
    if (!conversion) return kInvalidParameter;
    releasePlanes();
    // Scratch for interleaved chroma pairs at the rounded-up size, which the bi-planar converter
    // writes.
    const size_t chromaWidth = (source.width + 1) / 2, chromaHeight = (source.height + 1) / 2;
    std::vector<uint8_t> pairs(chromaWidth * 2 * chromaHeight);
    auto& luma = allocatePlane(0, source.height, source.width, source.width);
    conversion->convertTo420BiPlanar(source.data, source.rowBytes, 4, 0, 1, 2, static_cast<int>(source.width),
                                     static_cast<int>(source.height), luma.data, luma.rowBytes, pairs.data(),
                                     chromaWidth * 2);
    // The Cb and Cr planes are width / 2 × height / 2 rounded down, so with odd sizes the last
    // column and row of pairs are not copied: for 5 × 3, 3 × 2 pairs give 2 × 1 planes.
    const size_t rowBytes = source.width / 2;
    auto& cb = allocatePlane(1, source.height / 2, source.width / 2, rowBytes);
    auto& cr = allocatePlane(2, source.height / 2, source.width / 2, rowBytes);
    for (size_t y = 0; y < cb.height; ++y) {
        for (size_t x = 0; x < cb.width; ++x) {
            // Even bytes of a pair are Cb, odd bytes Cr.
            cb.data[y * rowBytes + x] = pairs[y * chromaWidth * 2 + x * 2];
            cr.data[y * rowBytes + x] = pairs[y * chromaWidth * 2 + x * 2 + 1];
        }
    }
    return kNoError;
}

}  // namespace kavri
