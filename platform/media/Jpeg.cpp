/*
 * Encodes bitmaps to JPEG and decodes JPEG bytes into RGBA bitmaps through the TurboJPEG C
 * interface. Each call creates its own compressor or decompressor handle. The handle is held by a
 * unique_ptr whose deleter destroys it on every return path, so calls share no state.
 */
#include "platform/media/Jpeg.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace kavri::platform {

namespace Jpeg {

namespace {
struct HandleCloser {
    // Lets a unique_ptr own the library's opaque handle, so early returns cannot leak it.
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;
}  // namespace

std::vector<uint8_t> encode(const Bitmap& bitmap, double quality) {
    Handle handle(tjInitCompress());
    if (!handle) return {};
    // Maps quality from 0–1 onto the library's 1–100 scale. For example, 0.85 gives lround(85.0) =
    // 85, and 1.5 clamps to 100. A NaN or infinite value counts as 0 and so becomes 1.
    const int jpegQuality =
        std::clamp(static_cast<int>(std::lround((std::isfinite(quality) ? quality : 0) * 100)), 1, 100);
    const cv::Mat& pixels = bitmap.pixels();
    const bool gray = bitmap.isGrayscale();
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // The library reads rows at the matrix's own stride, so padded rows are accepted. Grayscale
    // bitmaps go in as one channel; all others go in as RGBA, and the library ignores the alpha
    // byte.
    const int result = tjCompress2(handle.get(), pixels.data, pixels.cols, static_cast<int>(pixels.step), pixels.rows,
                                   gray ? TJPF_GRAY : TJPF_RGBA, &output, &size, gray ? TJSAMP_GRAY : TJSAMP_420,
                                   jpegQuality, TJFLAG_FASTDCT);
    std::vector<uint8_t> bytes;
    // The output block belongs to the library. Its bytes are copied out first, and tjFree runs
    // whether or not compression succeeded.
    if (result == 0 && output) bytes.assign(output, output + size);
    tjFree(output);
    return bytes;
}

BitmapPtr decode(const uint8_t* data, size_t size, int64_t maxPixels) {
    // The length must fit the library's unsigned long parameter.
    if (!data || size == 0 || size > std::numeric_limits<unsigned long>::max()) return nullptr;
    Handle handle(tjInitDecompress());
    if (!handle) return nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colorspace) != 0) {
        return nullptr;
    }
    // Refuse sizes that would need an absurd allocation before touching memory.
    if (width < 1 || height < 1 || static_cast<int64_t>(width) * height > maxPixels) return nullptr;
    // Four bytes per pixel. The library decodes straight into this matrix at its stride, and on
    // failure the matrix is dropped with nothing returned.
    cv::Mat pixels(height, width, CV_8UC4);
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), pixels.data, width,
                      static_cast<int>(pixels.step), height, TJPF_RGBA, TJFLAG_FASTDCT) != 0) {
        return nullptr;
    }
    return Bitmap::make(pixels);
}

}  // namespace Jpeg

}  // namespace kavri::platform
