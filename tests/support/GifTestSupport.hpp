#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kavri::test {

/// One frame of a test GIF: a solid colour index and its stated delay in hundredths of a
/// second (none: the frame has no graphic control block).
struct GifFrameSpec {
    uint8_t colorIndex = 0;
    std::optional<int> delayHundredths;
};

/// Encodes a small GIF (8 x 8 pixels, four colours) with giflib.
inline std::vector<uint8_t> makeGif(const std::vector<GifFrameSpec>& frames) {
    std::vector<uint8_t> bytes;
    auto write = [](GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 8, 8, 2, 0, map);
    for (const auto& frame : frames) {
        if (frame.delayHundredths) {
            GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, *frame.delayHundredths, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        EGifPutImageDesc(gif, 0, 0, 8, 8, false, nullptr);
        std::vector<GifPixelType> line(8, frame.colorIndex);
        for (int y = 0; y < 8; ++y) EGifPutLine(gif, line.data(), 8);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

}  // namespace kavri::test
