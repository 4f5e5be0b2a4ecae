#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kavri::test {

/// One frame of a test GIF: a solid colour index and its stated delay in hundredths of a
/// second (none: the frame has no graphic control block).
struct GifFrameSpec {
    uint8_t colorIndex = 0;
    std::optional<int> delayHundredths;
};

/// Encodes a GIF with giflib: a canvas of `side` x `side` pixels with four colours (red, green,
/// blue, white), whose records `writeFrames` puts.
inline std::vector<uint8_t> encodeGif(int side, const std::function<void(GifFileType*)>& writeFrames) {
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
    EGifPutScreenDesc(gif, side, side, 2, 0, map);
    writeFrames(gif);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

/// Puts one record of a solid colour index at the canvas's top-left corner.
inline void putSolidRecord(GifFileType* gif, int width, int height, uint8_t colorIndex) {
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width), colorIndex);
    for (int y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
}

/// Encodes a small GIF (8 x 8 pixels, four colours).
inline std::vector<uint8_t> makeGif(const std::vector<GifFrameSpec>& frames) {
    return encodeGif(8, [&](GifFileType* gif) {
        for (const auto& frame : frames) {
            if (frame.delayHundredths) {
                GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, *frame.delayHundredths, NO_TRANSPARENT_COLOR};
                GifByteType extension[4];
                EGifGCBToExtension(&gcb, extension);
                EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            }
            putSolidRecord(gif, 8, 8, frame.colorIndex);
        }
    });
}

/// A GIF of `side` x `side` pixels and `frames` frames: the first fills the canvas in red, each
/// later one is a green pixel in the top-left corner. A few kilobytes to send, though every
/// frame decodes to a whole canvas.
inline std::vector<uint8_t> makeLargeCanvasGif(int side, int frames) {
    return encodeGif(side, [&](GifFileType* gif) {
        putSolidRecord(gif, side, side, 0);
        for (int frame = 1; frame < frames; ++frame) putSolidRecord(gif, 1, 1, 1);
    });
}

}  // namespace kavri::test
