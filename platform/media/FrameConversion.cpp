/*
 * Moves frames between PixelBuffer, cv::Mat and Bitmap in two families. Bi-planar Y'CbCr formats
 * go through the BT.709 conversions, with full or video range chosen by format. The 32-bit formats
 * go through cv::mixChannels with the channel table from fromBGRA. intoPixelBuffer writes into an
 * existing buffer and pixelBufferFromBGR does so with a new one, while colourBitmap and intoBGRA
 * read a buffer back. Buffer planes are wrapped as cv::Mat headers over the buffer's own memory.
 */
#include "platform/media/FrameConversion.hpp"

#include <opencv2/imgproc.hpp>

#include "platform/media/ImageOps.hpp"
#include "platform/media/PageMat.hpp"
#include "platform/media/YpCbCr.hpp"

namespace kavri::platform::FrameConversion {

namespace {

// Only '420v' gets the clamped video range; every other format is read as full range.
YpCbCrPixelRange rangeOf(OSType format) {
    return format == PixelFormat::k420YpCbCr8BiPlanarVideoRange ? YpCbCrPixelRange::videoClamped()
                                                                : YpCbCrPixelRange::full();
}

bool isBiPlanar(OSType format) {
    return format == PixelFormat::k420YpCbCr8BiPlanarFullRange || format == PixelFormat::k420YpCbCr8BiPlanarVideoRange;
}

// Channel order of the 32-bit formats as cv::mixChannels source indices from BGRA.
std::vector<int> fromBGRA(OSType format) {
    // Pairs of (BGRA channel, format byte): for ARGB, A (3) goes to byte 0, R (2) to 1, G (1) to 2
    // and B (0) to 3. Any format not listed gets the RGBA order.
    switch (format) {
        case PixelFormat::k32ARGB: return {3, 0, 2, 1, 1, 2, 0, 3};
        case PixelFormat::k32BGRA: return {0, 0, 1, 1, 2, 2, 3, 3};
        case PixelFormat::k32ABGR: return {3, 0, 0, 1, 1, 2, 2, 3};
        default: return {2, 0, 1, 1, 0, 2, 3, 3};  // RGBA
    }
}

}  // namespace

std::shared_ptr<PixelBuffer> pixelBufferFromBGR(const cv::Mat& bgr, OSType format) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return nullptr;
    // A failed create gives nullptr before any conversion is tried.
    auto buffer = PixelBuffer::create(bgr.cols, bgr.rows, format);
    return buffer && intoPixelBuffer(bgr, *buffer) ? buffer : nullptr;
}

bool intoPixelBuffer(const cv::Mat& bgr, PixelBuffer& buffer) {
    if (bgr.type() != CV_8UC3 || bgr.cols != buffer.width() || bgr.rows != buffer.height()) return false;
    const OSType format = buffer.pixelFormat();
    if (isBiPlanar(format)) {
        // Built once, on the first bi-planar write, and shared by every later call and thread.
        static const auto full = RGBToYpCbCr::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::full());
        static const auto video = RGBToYpCbCr::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::videoClamped());
        // Picks one of the two prebuilt conversions by the YpMin of the format's range, so that no
        // conversion is generated per frame.
        const auto& conversion = rangeOf(format).YpMin == 1 ? full : video;
        conversion->convertTo420BiPlanar(bgr.data, bgr.step, 3, 2, 1, 0, bgr.cols, bgr.rows,
                                         buffer.baseAddressOfPlane(0), buffer.bytesPerRowOfPlane(0),
                                         buffer.baseAddressOfPlane(1), buffer.bytesPerRowOfPlane(1));
        return true;
    }
    cv::Mat bgra;
    // BGR2BGRA adds an opaque alpha of 255, so all four destination bytes have a source channel.
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    // A header over the buffer's plane with its own bytes per row, so mixChannels writes straight
    // into the buffer.
    cv::Mat out(buffer.height(), buffer.width(), CV_8UC4, buffer.baseAddressOfPlane(0), buffer.bytesPerRowOfPlane(0));
    const auto order = fromBGRA(format);
    cv::mixChannels(&bgra, 1, &out, 1, order.data(), 4);
    return true;
}

BitmapPtr colourBitmap(const PixelBuffer& buffer) {
    const int w = buffer.width(), h = buffer.height();
    cv::Mat rgba = pageMat(h, w, CV_8UC4);
    if (isBiPlanar(buffer.pixelFormat())) {
        // Generated anew on every call here, unlike the static pair that intoBGRA keeps.
        const auto conversion = YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), rangeOf(buffer.pixelFormat()));
        cv::Mat argb = pageMat(h, w, CV_8UC4);
        if (!conversion || conversion->convert420BiPlanar({buffer.baseAddressOfPlane(0), buffer.bytesPerRowOfPlane(0)},
                                                          {buffer.baseAddressOfPlane(1), buffer.bytesPerRowOfPlane(1)},
                                                          w, h, argb.data, argb.step, 255) != MediaError::kNoError) {
            return nullptr;
        }
        // Treats all w × h pixels as one run, so both matrices' rows must lie back to back.
        argbToRGBA(argb.data, rgba.data, static_cast<size_t>(w) * static_cast<size_t>(h));
        return Bitmap::make(rgba);
    }
    // A 32-bit format must pass this check before plane 0 is read as four bytes per pixel.
    if (!PixelBuffer::isSupportedFormat(buffer.pixelFormat())) return nullptr;
    cv::Mat in(h, w, CV_8UC4, const_cast<uint8_t*>(buffer.baseAddressOfPlane(0)), buffer.bytesPerRowOfPlane(0));
    // Inverse of fromBGRA: where R, G, B and A sit in this format.
    const auto toBGRA = fromBGRA(buffer.pixelFormat());
    int order[8];
    for (int i = 0; i < 4; ++i) {
        // The table says BGRA channel b goes to format byte f; reading back, byte f goes to RGBA
        // channel 2 − b for colour (B 0 → 2, R 2 → 0) and 3 for alpha.
        const int bgraChannel = toBGRA[static_cast<size_t>(i * 2)];
        const int formatChannel = toBGRA[static_cast<size_t>(i * 2 + 1)];
        // For ARGB, pair (3, 0) becomes (0, 3): byte 0 is alpha and lands in RGBA's alpha; pair
        // (2, 1) becomes (1, 0), red.
        const int rgbaChannel = bgraChannel == 3 ? 3 : 2 - bgraChannel;
        order[i * 2] = formatChannel;
        order[i * 2 + 1] = rgbaChannel;
    }
    cv::mixChannels(&in, 1, &rgba, 1, order, 4);
    return Bitmap::make(rgba);
}

bool intoBGRA(const PixelBuffer& buffer, cv::Mat& bgra) {
    const int w = buffer.width(), h = buffer.height();
    if (isBiPlanar(buffer.pixelFormat())) {
        static const auto full = YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::full());
        static const auto video = YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::videoClamped());
        const auto& conversion = rangeOf(buffer.pixelFormat()).YpMin == 1 ? full : video;
        // create keeps bgra's memory when its size and type already match, so later frames convert
        // in place.
        bgra.create(h, w, CV_8UC4);
        if (!conversion || conversion->convert420BiPlanar({buffer.baseAddressOfPlane(0), buffer.bytesPerRowOfPlane(0)},
                                                          {buffer.baseAddressOfPlane(1), buffer.bytesPerRowOfPlane(1)},
                                                          w, h, bgra.data, bgra.step, 255) != MediaError::kNoError) {
            return false;
        }
        // Row by row, since bgra's step is not assumed to be w × 4; each ARGB pixel's bytes are
        // reversed in place to B, G, R, A.
        for (int y = 0; y < h; ++y) argbToBGRA(bgra.ptr(y), static_cast<size_t>(w));
        return true;
    }
    if (!PixelBuffer::isSupportedFormat(buffer.pixelFormat())) return false;
    cv::Mat in(h, w, CV_8UC4, const_cast<uint8_t*>(buffer.baseAddressOfPlane(0)), buffer.bytesPerRowOfPlane(0));
    // Inverse of fromBGRA: each format channel to its BGRA channel.
    const auto toFormat = fromBGRA(buffer.pixelFormat());
    int order[8];
    for (int i = 0; i < 4; ++i) {
        // Swaps each pair of fromBGRA: for ARGB (1, 2), G from BGRA 1 to byte 2, becomes (2, 1).
        order[i * 2] = toFormat[static_cast<size_t>(i * 2 + 1)];
        order[i * 2 + 1] = toFormat[static_cast<size_t>(i * 2)];
    }
    bgra.create(h, w, CV_8UC4);
    cv::mixChannels(&in, 1, &bgra, 1, order, 4);
    return true;
}

BitmapPtr luminanceBitmap(const PixelBuffer& buffer) {
    if (!buffer.isPlanar()) return nullptr;
    // Wraps plane 0 with its own stride; the clone gives the bitmap continuous pixels of its own
    // that outlive the buffer.
    cv::Mat plane(buffer.height(), buffer.width(), CV_8UC1, const_cast<uint8_t*>(buffer.baseAddressOfPlane(0)),
                  buffer.bytesPerRowOfPlane(0));
    return Bitmap::make(plane.clone());
}

}  // namespace kavri::platform::FrameConversion
