#include "platform/media/YpCbCr.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

#include "platform/media/CpuDispatch.hpp"

namespace kavri::platform {

namespace {

constexpr int kFractionBits = 16;
constexpr int32_t kHalf = 1 << (kFractionBits - 1);

bool isValid(const YpCbCrPixelRange& range) {
    auto inByte = [](int value) { return value >= 0 && value <= 255; };
    return range.YpRangeMax > range.Yp_bias && range.CbCrRangeMax > range.CbCr_bias && inByte(range.YpMin) &&
           inByte(range.YpMax) && inByte(range.CbCrMin) && inByte(range.CbCrMax) && range.YpMin <= range.YpMax &&
           range.CbCrMin <= range.CbCrMax;
}

int32_t fixedPoint(double value) {
    return static_cast<int32_t>(std::lround(value * (1 << kFractionBits)));
}

inline uint32_t clampToByte(int32_t value) {
    value >>= kFractionBits;
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

/// One row of pixels; cloned for AVX2 where the processor has it, chosen at load time.
KAVRI_AVX2_CLONES void convertRow(const uint8_t* luma, const int32_t* red, const int32_t* green, const int32_t* blue,
                                  uint32_t* out, size_t width, int32_t lumaMin, int32_t lumaMax, int32_t lumaBias,
                                  int32_t multiplier, uint32_t alphaByte) {
    for (size_t x = 0; x < width; ++x) {
        int32_t y = luma[x];
        y = y < lumaMin ? lumaMin : (y > lumaMax ? lumaMax : y);
        y = (y - lumaBias) * multiplier;
        // Little-endian store of the bytes A, R, G, B.
        out[x] = alphaByte | (clampToByte(y + red[x]) << 8) | (clampToByte(y + green[x]) << 16) |
                 (clampToByte(y + blue[x]) << 24);
    }
}

}  // namespace

std::optional<YpCbCrToARGB> YpCbCrToARGB::generate(const YpCbCrMatrix& matrix, const YpCbCrPixelRange& range) {
    if (!isValid(range)) return std::nullopt;
    YpCbCrToARGB conversion;
    conversion.lumaMin_ = range.YpMin;
    conversion.lumaMax_ = range.YpMax;
    conversion.lumaBias_ = range.Yp_bias;
    conversion.lumaMultiplier_ = fixedPoint(255.0 / (range.YpRangeMax - range.Yp_bias));
    const double chromaScale = 127.5 / (range.CbCrRangeMax - range.CbCr_bias);
    for (auto* table :
         {&conversion.redFromCr_, &conversion.greenFromCb_, &conversion.greenFromCr_, &conversion.blueFromCb_}) {
        table->resize(256);
    }
    for (int code = 0; code < 256; ++code) {
        const double chroma = (std::clamp(code, range.CbCrMin, range.CbCrMax) - range.CbCr_bias) * chromaScale;
        conversion.redFromCr_[code] = fixedPoint(matrix.Cr_R() * chroma);
        conversion.greenFromCb_[code] = fixedPoint(matrix.Cb_G() * chroma);
        conversion.greenFromCr_[code] = fixedPoint(matrix.Cr_G() * chroma);
        conversion.blueFromCb_[code] = fixedPoint(matrix.Cb_B() * chroma);
    }
    return conversion;
}

int YpCbCrToARGB::convert420BiPlanar(PlaneView luminance, PlaneView chroma, int width, int height, uint8_t* destination,
                                     size_t destinationBytesPerRow, uint8_t alpha) const {
    if (!luminance.data || !chroma.data || !destination || width < 1 || height < 1) {
        return MediaError::kInvalidParameter;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t chromaWidth = (w + 1) / 2;
    if (luminance.bytesPerRow < w || chroma.bytesPerRow < chromaWidth * 2 || destinationBytesPerRow < w * 4) {
        return MediaError::kInvalidParameter;
    }
    const int chromaRows = (height + 1) / 2;
    // Each chroma row serves two luminance rows; stripes of chroma rows run in parallel, each
    // with its own per-pixel chroma contributions so that the pixel loop is branch-free.
    cv::parallel_for_(cv::Range(0, chromaRows), [&](const cv::Range& rows) {
        // Padded to an even width so that each pair writes two entries.
        std::vector<int32_t> red(chromaWidth * 2), green(chromaWidth * 2), blue(chromaWidth * 2);
        for (int chromaRow = rows.start; chromaRow < rows.end; ++chromaRow) {
            const uint8_t* pairs = chroma.data + static_cast<size_t>(chromaRow) * chroma.bytesPerRow;
            for (size_t i = 0; i < chromaWidth; ++i) {
                const uint8_t cb = pairs[i * 2];
                const uint8_t cr = pairs[i * 2 + 1];
                red[i * 2] = red[i * 2 + 1] = redFromCr_[cr] + kHalf;
                green[i * 2] = green[i * 2 + 1] = greenFromCb_[cb] + greenFromCr_[cr] + kHalf;
                blue[i * 2] = blue[i * 2 + 1] = blueFromCb_[cb] + kHalf;
            }
            const int lastRow = std::min(height, chromaRow * 2 + 2);
            for (int row = chromaRow * 2; row < lastRow; ++row) {
                convertRow(luminance.data + static_cast<size_t>(row) * luminance.bytesPerRow, red.data(), green.data(),
                           blue.data(),
                           reinterpret_cast<uint32_t*>(destination + static_cast<size_t>(row) * destinationBytesPerRow),
                           w, lumaMin_, lumaMax_, lumaBias_, lumaMultiplier_, alpha);
            }
        }
    });
    return MediaError::kNoError;
}

std::optional<RGBToYpCbCr> RGBToYpCbCr::generate(const YpCbCrMatrix& matrix, const YpCbCrPixelRange& range) {
    if (!isValid(range)) return std::nullopt;
    RGBToYpCbCr conversion;
    conversion.matrix_ = matrix;
    conversion.range_ = range;
    conversion.lumaScale_ = static_cast<float>((range.YpRangeMax - range.Yp_bias) / 255.0);
    conversion.chromaScale_ = static_cast<float>((range.CbCrRangeMax - range.CbCr_bias) / 127.5);
    return conversion;
}

uint8_t RGBToYpCbCr::luminance(int r, int g, int b) const {
    const double y = matrix_.Kr * r + (1 - matrix_.Kr - matrix_.Kb) * g + matrix_.Kb * b;
    const long code = std::lround(range_.Yp_bias + y * lumaScale_);
    return static_cast<uint8_t>(std::clamp<long>(code, range_.YpMin, range_.YpMax));
}

void RGBToYpCbCr::chroma(int r, int g, int b, float& cb, float& cr) const {
    const double y = matrix_.Kr * r + (1 - matrix_.Kr - matrix_.Kb) * g + matrix_.Kb * b;
    cb = static_cast<float>((b - y) / matrix_.Cb_B() * chromaScale_);
    cr = static_cast<float>((r - y) / matrix_.Cr_R() * chromaScale_);
}

uint8_t RGBToYpCbCr::chromaCode(float value) const {
    const long code = std::lround(range_.CbCr_bias + value);
    return static_cast<uint8_t>(std::clamp<long>(code, range_.CbCrMin, range_.CbCrMax));
}

void RGBToYpCbCr::convertTo420BiPlanar(const uint8_t* source, size_t sourceBytesPerRow, int channels, int redIndex,
                                       int greenIndex, int blueIndex, int width, int height, uint8_t* luminance,
                                       size_t luminanceBytesPerRow, uint8_t* chroma, size_t chromaBytesPerRow) const {
    const int chromaRows = (height + 1) / 2;
    const int chromaWidth = (width + 1) / 2;
    cv::parallel_for_(cv::Range(0, chromaRows), [&](const cv::Range& rows) {
        for (int chromaRow = rows.start; chromaRow < rows.end; ++chromaRow) {
            uint8_t* pairs = chroma + static_cast<size_t>(chromaRow) * chromaBytesPerRow;
            for (int cx = 0; cx < chromaWidth; ++cx) {
                float sumCb = 0, sumCr = 0;
                int count = 0;
                for (int row = chromaRow * 2; row < std::min(height, chromaRow * 2 + 2); ++row) {
                    const uint8_t* in = source + static_cast<size_t>(row) * sourceBytesPerRow;
                    uint8_t* lumaRow = luminance + static_cast<size_t>(row) * luminanceBytesPerRow;
                    for (int x = cx * 2; x < std::min(width, cx * 2 + 2); ++x) {
                        const uint8_t* pixel = in + static_cast<size_t>(x) * static_cast<size_t>(channels);
                        const int r = pixel[redIndex], g = pixel[greenIndex], b = pixel[blueIndex];
                        lumaRow[x] = this->luminance(r, g, b);
                        float cb, cr;
                        this->chroma(r, g, b, cb, cr);
                        sumCb += cb;
                        sumCr += cr;
                        ++count;
                    }
                }
                pairs[cx * 2] = chromaCode(sumCb / static_cast<float>(count));
                pairs[cx * 2 + 1] = chromaCode(sumCr / static_cast<float>(count));
            }
        }
    });
}

}  // namespace kavri::platform
