#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavri::platform {

/// Status codes of the media routines: 0 is success.
namespace MediaError {
constexpr int kNoError = 0;
constexpr int kInvalidParameter = -21773;
constexpr int kInvalidImageFormat = -21778;
}  // namespace MediaError

/// How 8-bit Y'CbCr codes map onto the nominal signal: the luminance bias, the chroma bias, the
/// codes of nominal peak luminance and peak chroma, and the clamps applied to the codes.
struct YpCbCrPixelRange {
    int Yp_bias;
    int CbCr_bias;
    int YpRangeMax;
    int CbCrRangeMax;
    int YpMax;
    int YpMin;
    int CbCrMax;
    int CbCrMin;

    /// Full range with the luminance floor at 1: a luminance code of 0 reads as 1.
    static constexpr YpCbCrPixelRange full() { return {0, 128, 255, 255, 255, 1, 255, 0}; }
    static constexpr YpCbCrPixelRange videoUnclamped() { return {16, 128, 235, 240, 255, 0, 255, 1}; }
    static constexpr YpCbCrPixelRange videoClamped() { return {16, 128, 235, 240, 235, 16, 240, 16}; }
};

/// A Y'CbCr colour matrix given by its luminance weights of red and blue (green takes the rest).
struct YpCbCrMatrix {
    double Kr;
    double Kb;

    /// Y'CbCr to R'G'B' coefficients: R = Y + Cr_R·Cr, G = Y + Cb_G·Cb + Cr_G·Cr, B = Y + Cb_B·Cb.
    double Cr_R() const { return 2 * (1 - Kr); }
    double Cb_B() const { return 2 * (1 - Kb); }
    double Cb_G() const { return -2 * Kb * (1 - Kb) / (1 - Kr - Kb); }
    double Cr_G() const { return -2 * Kr * (1 - Kr) / (1 - Kr - Kb); }

    static constexpr YpCbCrMatrix ITU_R_709_2() { return {0.2126, 0.0722}; }
    static constexpr YpCbCrMatrix ITU_R_601_4() { return {0.299, 0.114}; }
};

/// One plane of 8-bit samples in memory.
struct PlaneView {
    const uint8_t* data = nullptr;
    size_t bytesPerRow = 0;
};

/// A precomputed Y'CbCr 4:2:0 bi-planar to ARGB8888 conversion (fixed point, 16 fraction bits).
///
/// Per pixel: codes are clamped to the range's YpMin..YpMax and CbCrMin..CbCrMax, luminance is
/// scaled by 255 / (YpRangeMax − Yp_bias) after removing its bias, chroma by
/// 127.5 / (CbCrRangeMax − CbCr_bias) after removing its bias, the matrix gives R, G, B, which
/// are rounded to nearest and clamped to 0..255. Output bytes per pixel: A, R, G, B.
class YpCbCrToARGB {
public:
    /// Nothing when the range is degenerate (a range maximum not above its bias, or a clamp
    /// outside 0..255).
    static std::optional<YpCbCrToARGB> generate(const YpCbCrMatrix& matrix, const YpCbCrPixelRange& range);

    /// Converts `width` × `height` pixels. The CbCr plane holds ceil(width / 2) pairs per row and
    /// ceil(height / 2) rows. Rows are converted in parallel. Returns a MediaError code.
    int convert420BiPlanar(PlaneView luminance, PlaneView chroma, int width, int height, uint8_t* destination,
                           size_t destinationBytesPerRow, uint8_t alpha) const;

private:
    YpCbCrToARGB() = default;
    int lumaMin_ = 0, lumaMax_ = 255, lumaBias_ = 0, lumaMultiplier_ = 0;
    // Chroma contributions by code, in 16.16 fixed point.
    std::vector<int32_t> redFromCr_, greenFromCb_, greenFromCr_, blueFromCb_;
};

/// The forward direction: R'G'B' to Y'CbCr codes, rounded and clamped to the range.
class RGBToYpCbCr {
public:
    static std::optional<RGBToYpCbCr> generate(const YpCbCrMatrix& matrix, const YpCbCrPixelRange& range);

    /// Luminance code of one pixel.
    uint8_t luminance(int r, int g, int b) const;
    /// Signed chroma of one pixel before bias and clamping, in code units.
    void chroma(int r, int g, int b, float& cb, float& cr) const;
    /// Chroma code from a signed chroma value (average of several pixels, say).
    uint8_t chromaCode(float value) const;

    /// Converts 8-bit pixels with `channels` interleaved bytes per pixel, red at byte
    /// `redIndex`, green at `greenIndex`, blue at `blueIndex`, into a 4:2:0 bi-planar pair of
    /// planes (chroma is the mean of each 2 × 2 block). The same codes as the per-pixel functions
    /// above, computed in fixed point: a value within a hair of halfway between two codes may
    /// round to the other one. Rows run in parallel; B, G, R and R, G, B, A pixels take a
    /// vectorised road.
    void convertTo420BiPlanar(const uint8_t* source, size_t sourceBytesPerRow, int channels, int redIndex,
                              int greenIndex, int blueIndex, int width, int height, uint8_t* luminance,
                              size_t luminanceBytesPerRow, uint8_t* chroma, size_t chromaBytesPerRow) const;

    /// The whole-frame conversion's weights, scaled by 2^kFixedPointBits: the luminance of a
    /// pixel, and the chroma of a 2 × 2 block's mean from the sums of its four pixels' channels.
    /// The offsets hold the bias plus one half, so that a shift rounds to nearest.
    static constexpr int kFixedPointBits = 22;
    struct FixedPoint {
        int32_t lumaRed, lumaGreen, lumaBlue, lumaOffset, lumaMin, lumaMax;
        int32_t cbRed, cbGreen, cbBlue, crRed, crGreen, crBlue, chromaOffset, chromaMin, chromaMax;
    };

private:
    RGBToYpCbCr() = default;
    YpCbCrMatrix matrix_{};
    YpCbCrPixelRange range_{};
    float lumaScale_ = 1, chromaScale_ = 1;
    FixedPoint fixed_{};
};

}  // namespace kavri::platform
