/*
 * Converts between 8-bit Y'CbCr 4:2:0 bi-planar images and packed RGB using fixed-point
 * arithmetic. YpCbCrToARGB::generate precomputes 256-entry chroma tables and a luma multiplier.
 * convert420BiPlanar expands each chroma row into per-pixel red, green and blue offsets and adds
 * scaled luma to them. RGBToYpCbCr::generate turns the matrix and range into integer weights.
 * convertTo420BiPlanar then walks pairs of source rows, writing two luma rows and one chroma row
 * per pair. Both conversions split the chroma rows over threads with cv::parallel_for_, and each
 * stripe has its own scratch vectors.
 */
#include "platform/media/YpCbCr.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

#include "platform/media/CpuDispatch.hpp"

namespace kavri::platform {

namespace {

// The YUV-to-RGB direction carries 16 fraction bits, so 1.0 is 65536. kHalf is 0.5 on that scale;
// it is folded into the chroma offsets so that the final shift rounds to nearest.
constexpr int kFractionBits = 16;
constexpr int32_t kHalf = 1 << (kFractionBits - 1);

// Biases must lie below their range maxima, so the divisions in both generate functions have
// positive divisors. The clamp bounds must be byte codes in order, which std::clamp and the table
// lookups rely on.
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
    // In C++20 this is an arithmetic shift, so a negative sum stays negative and clamps to 0.
    value >>= kFractionBits;
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

/// One row of pixels; cloned for AVX2 where the processor has it, chosen at load time.
KAVRI_AVX2_CLONES void convertRow(const uint8_t* luma, const int32_t* red, const int32_t* green, const int32_t* blue,
                                  uint32_t* out, size_t width, int32_t lumaMin, int32_t lumaMax, int32_t lumaBias,
                                  int32_t multiplier, uint32_t alphaByte) {
    // Worked example with a bias of 16 and a range maximum of 235: the multiplier is
    // lround(255/219 × 65536) = 76309. For luma 235, 219 × 76309 + kHalf = 16,744,439, which
    // shifts to 255 when chroma adds nothing. Luma 16 gives 0.
    for (size_t x = 0; x < width; ++x) {
        int32_t y = luma[x];
        y = y < lumaMin ? lumaMin : (y > lumaMax ? lumaMax : y);
        y = (y - lumaBias) * multiplier;
        // Little-endian store of the bytes A, R, G, B.
        out[x] = alphaByte | (clampToByte(y + red[x]) << 8) | (clampToByte(y + green[x]) << 16) |
                 (clampToByte(y + blue[x]) << 24);
    }
}

// One pair of source rows and where their codes go; `lumaBottom` is null for a last, odd row
// that stands in as its own partner.
struct RowPair {
    const uint8_t* top;
    const uint8_t* bottom;
    uint8_t* lumaTop;
    uint8_t* lumaBottom;
    // One output row of interleaved Cb, Cr bytes covering half the pair's width, rounded up.
    uint8_t* chroma;
};

// Holds the channel count and the byte index of each colour within a pixel. The defaulted ==
// compares all four fields, and this picks a specialised row function.
struct PixelLayout {
    int channels, red, green, blue;
    bool operator==(const PixelLayout&) const = default;
};
// BGR is three bytes with blue first. RGBA puts red first and leaves alpha at index 3 unread.
constexpr PixelLayout kBGR{3, 2, 1, 0};
constexpr PixelLayout kRGBA{4, 0, 1, 2};

inline uint8_t fixedPointCode(int32_t value, int32_t low, int32_t high) {
    // Shifts the weighted sum to an integer code, then clamps it to the range's code limits.
    value >>= RGBToYpCbCr::kFixedPointBits;
    return static_cast<uint8_t>(value < low ? low : (value > high ? high : value));
}

// The codes of one pair of rows. Inlined into each layout's function, where the layout is a
// constant and the loops, over contiguous arrays or fixed strides, vectorise. `sums` holds three
// rows of 16-bit scratch.
[[gnu::always_inline]] inline void convertRowPair(const RowPair& pair, size_t width, PixelLayout layout,
                                                  const RGBToYpCbCr::FixedPoint& weights, int16_t* sums) {
    // Local copies: stores of bytes might otherwise alias the weights and the pointers, which
    // keeps the loops from vectorising.
    const RGBToYpCbCr::FixedPoint f = weights;
    uint8_t* const chroma = pair.chroma;
    const auto channels = static_cast<size_t>(layout.channels);
    const auto red = static_cast<size_t>(layout.red), green = static_cast<size_t>(layout.green),
               blue = static_cast<size_t>(layout.blue);
    const auto lumaRow = [&](const uint8_t* in, uint8_t* out) {
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* pixel = in + x * channels;
            // The weights already include the luma scale and the bias plus 0.5, so the shift
            // rounds to nearest.
            out[x] = fixedPointCode(
                f.lumaRed * pixel[red] + f.lumaGreen * pixel[green] + f.lumaBlue * pixel[blue] + f.lumaOffset,
                f.lumaMin, f.lumaMax);
        }
    };
    lumaRow(pair.top, pair.lumaTop);
    // For a last odd row the bottom pointer equals the top, so its luma is written only once.
    if (pair.lumaBottom) lumaRow(pair.bottom, pair.lumaBottom);
    // Each column's two pixels summed, then each block's two columns.
    int16_t* reds = sums;
    int16_t* greens = sums + width;
    int16_t* blues = sums + 2 * width;
    // Each column sum is at most 510 and each block sum at most 1020, both within int16_t. The
    // chroma weights carry the division by four, which makes the code the mean of the 2 × 2 block.
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* top = pair.top + x * channels;
        const uint8_t* bottom = pair.bottom + x * channels;
        reds[x] = static_cast<int16_t>(top[red] + bottom[red]);
        greens[x] = static_cast<int16_t>(top[green] + bottom[green]);
        blues[x] = static_cast<int16_t>(top[blue] + bottom[blue]);
    }
    const auto block = [&](size_t i, int32_t r, int32_t g, int32_t b) {
        chroma[i * 2] =
            fixedPointCode(f.cbRed * r + f.cbGreen * g + f.cbBlue * b + f.chromaOffset, f.chromaMin, f.chromaMax);
        chroma[i * 2 + 1] =
            fixedPointCode(f.crRed * r + f.crGreen * g + f.crBlue * b + f.chromaOffset, f.chromaMin, f.chromaMax);
    };
    // With width 5 there are two full blocks, from columns 0–1 and 2–3. Column 4 doubled makes a
    // third, matching the (5 + 1) / 2 chroma pairs.
    const size_t blocks = width / 2;
    for (size_t i = 0; i < blocks; ++i) {
        block(i, reds[i * 2] + reds[i * 2 + 1], greens[i * 2] + greens[i * 2 + 1], blues[i * 2] + blues[i * 2 + 1]);
    }
    // An odd last column stands in as its own partner.
    if (width % 2) block(blocks, reds[width - 1] * 2, greens[width - 1] * 2, blues[width - 1] * 2);
}

// Separate functions make the inlined layout a compile-time constant, so each gets its own
// vectorised body.
KAVRI_AVX2_CLONES void convertRowPairBGR(const RowPair& pair, size_t width, const RGBToYpCbCr::FixedPoint& f,
                                         int16_t* sums) {
    convertRowPair(pair, width, kBGR, f, sums);
}

KAVRI_AVX2_CLONES void convertRowPairRGBA(const RowPair& pair, size_t width, const RGBToYpCbCr::FixedPoint& f,
                                          int16_t* sums) {
    convertRowPair(pair, width, kRGBA, f, sums);
}

}  // namespace

std::optional<YpCbCrToARGB> YpCbCrToARGB::generate(const YpCbCrMatrix& matrix, const YpCbCrPixelRange& range) {
    if (!isValid(range)) return std::nullopt;
    YpCbCrToARGB conversion;
    conversion.lumaMin_ = range.YpMin;
    conversion.lumaMax_ = range.YpMax;
    conversion.lumaBias_ = range.Yp_bias;
    // Stretches codes from bias to range maximum onto 0 to 255.
    conversion.lumaMultiplier_ = fixedPoint(255.0 / (range.YpRangeMax - range.Yp_bias));
    // Maps the distance from the chroma bias to the range maximum onto 127.5. With bias 128 and
    // maximum 240, for example, the scale is 127.5 / 112.
    const double chromaScale = 127.5 / (range.CbCrRangeMax - range.CbCr_bias);
    for (auto* table :
         {&conversion.redFromCr_, &conversion.greenFromCb_, &conversion.greenFromCr_, &conversion.blueFromCb_}) {
        table->resize(256);
    }
    for (int code = 0; code < 256; ++code) {
        // Tables are indexed by the raw byte, so every code 0–255 has an entry. Out-of-range codes
        // are first clamped to the nearest legal one.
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
    // Each stride must hold a packed row; a CbCr row needs 2 bytes per pair.
    if (luminance.bytesPerRow < w || chroma.bytesPerRow < chromaWidth * 2 || destinationBytesPerRow < w * 4) {
        return MediaError::kInvalidParameter;
    }
    // Rounded up: with height 5 there are three chroma rows, and the last serves only luma row 4.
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
                // kHalf is added here once per chroma sample, not once per pixel.
                red[i * 2] = red[i * 2 + 1] = redFromCr_[cr] + kHalf;
                green[i * 2] = green[i * 2 + 1] = greenFromCb_[cb] + greenFromCr_[cr] + kHalf;
                blue[i * 2] = blue[i * 2 + 1] = blueFromCb_[cb] + kHalf;
            }
            // The min keeps an odd height's last chroma row from driving a luma row past the
            // image.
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
    // Inverse of the decoder's luma multiplier, kept as a float. The per-pixel functions below use
    // it too.
    conversion.lumaScale_ = static_cast<float>((range.YpRangeMax - range.Yp_bias) / 255.0);
    conversion.chromaScale_ = static_cast<float>((range.CbCrRangeMax - range.CbCr_bias) / 127.5);
    // The same scales as the per-pixel functions, single precision included.
    const double one = 1 << kFixedPointBits;
    const auto weight = [one](double value) { return static_cast<int32_t>(std::lround(value * one)); };
    const double lumaScale = conversion.lumaScale_;
    // Green's luma weight, since the three weights sum to one.
    const double kg = 1 - matrix.Kr - matrix.Kb;
    auto& f = conversion.fixed_;
    f.lumaRed = weight(matrix.Kr * lumaScale);
    f.lumaGreen = weight(kg * lumaScale);
    f.lumaBlue = weight(matrix.Kb * lumaScale);
    // The bias plus 0.5, so the shift in fixedPointCode rounds rather than truncates.
    f.lumaOffset = weight(range.Yp_bias + 0.5);
    f.lumaMin = range.YpMin;
    f.lumaMax = range.YpMax;
    // Chroma is linear in R, G and B: the mean of four pixels' chroma is the chroma of their
    // channel sums, divided by four.
    const double cb = conversion.chromaScale_ / matrix.Cb_B() / 4;
    const double cr = conversion.chromaScale_ / matrix.Cr_R() / 4;
    f.cbRed = weight(-matrix.Kr * cb);
    f.cbGreen = weight(-kg * cb);
    f.cbBlue = weight((1 - matrix.Kb) * cb);
    f.crRed = weight((1 - matrix.Kr) * cr);
    f.crGreen = weight(-kg * cr);
    f.crBlue = weight(-matrix.Kb * cr);
    f.chromaOffset = weight(range.CbCr_bias + 0.5);
    f.chromaMin = range.CbCrMin;
    f.chromaMax = range.CbCrMax;
    return conversion;
}

// A per-pixel path in double precision, using the same formula and scales as the fixed-point
// weights.
uint8_t RGBToYpCbCr::luminance(int r, int g, int b) const {
    const double y = matrix_.Kr * r + (1 - matrix_.Kr - matrix_.Kb) * g + matrix_.Kb * b;
    const long code = std::lround(range_.Yp_bias + y * lumaScale_);
    return static_cast<uint8_t>(std::clamp<long>(code, range_.YpMin, range_.YpMax));
}

// Returns unbiased, unrounded chroma, so callers can combine values before chromaCode adds the
// bias and clamps.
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
    // Nothing is written for an empty size.
    if (width < 1 || height < 1) return;
    const auto w = static_cast<size_t>(width);
    const PixelLayout layout{channels, redIndex, greenIndex, blueIndex};
    // BGR and RGBA get the specialised row functions. Any other layout falls back to the generic
    // inline body with a runtime layout.
    const auto rowPair = layout == kBGR ? &convertRowPairBGR : layout == kRGBA ? &convertRowPairRGBA : nullptr;
    const int chromaRows = (height + 1) / 2;
    cv::parallel_for_(cv::Range(0, chromaRows), [&](const cv::Range& rows) {
        // Per-stripe scratch holding three rows of 16-bit column sums, so threads never share it.
        std::vector<int16_t> sums(w * 3);
        for (int chromaRow = rows.start; chromaRow < rows.end; ++chromaRow) {
            const auto top = static_cast<size_t>(chromaRow) * 2;
            // An odd last row stands in for its missing partner: its block means stay its own.
            const size_t bottom = std::min(top + 1, static_cast<size_t>(height) - 1);
            const RowPair pair{source + top * sourceBytesPerRow, source + bottom * sourceBytesPerRow,
                               luminance + top * luminanceBytesPerRow,
                               bottom != top ? luminance + bottom * luminanceBytesPerRow : nullptr,
                               chroma + static_cast<size_t>(chromaRow) * chromaBytesPerRow};
            if (rowPair) {
                rowPair(pair, w, fixed_, sums.data());
            } else {
                convertRowPair(pair, w, layout, fixed_, sums.data());
            }
        }
    });
}

}  // namespace kavri::platform
