#include "platform/ui/GifDecoder.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kavri::platform {
namespace {

struct Reader {
    const std::vector<uint8_t>& data;
    size_t offset = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(std::max(0, length)), reader->data.size() - reader->offset);
    if (n == 0) return 0;
    std::memcpy(out, reader->data.data() + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

bool withinLimits(int width, int height) {
    return width > 0 && height > 0 && width <= GifDecoder::kMaxSide && height <= GifDecoder::kMaxSide &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= GifDecoder::kMaxPixels;
}

}  // namespace

double GifFrames::totalDuration() const {
    double total = 0;
    for (double d : delays) total += d;
    return total;
}

std::shared_ptr<Image> GifFrames::animatedImage() const {
    return Image::animated(frames, totalDuration());
}

std::optional<GifFrames> GifDecoder::decodeFile(const std::string& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(data, scale);
}

std::optional<GifFrames> GifDecoder::decode(const std::vector<uint8_t>& data, double scale) {
    Reader reader{data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readGif, &error);
    if (!gif) return std::nullopt;
    const int width = gif->SWidth, height = gif->SHeight;
    if (!withinLimits(width, height)) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    // Record by record rather than all at once, so that every frame's size is checked before
    // anything is allocated for it; a damaged record ends decoding with the frames read so far.
    const size_t framePixels = static_cast<size_t>(width) * height;
    const size_t frameLimit = std::max<size_t>(1, kMaxTotalPixels / framePixels);
    GifFrames result;
    std::vector<uint8_t> canvas(framePixels * 4, 0);  // RGBA
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool hasControlBlock = false;
    bool done = false;
    while (!done && result.frames.size() < frameLimit) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) break;
        switch (type) {
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                    done = true;
                    break;
                }
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                    hasControlBlock = DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK;
                while (block) {
                    if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                        done = true;
                        break;
                    }
                }
                break;
            }
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif) != GIF_OK) {
                    done = true;
                    break;
                }
                const GifImageDesc& desc = gif->Image;
                if (!withinLimits(desc.Width, desc.Height)) {
                    done = true;
                    break;
                }
                const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
                std::vector<uint8_t> before;
                if (gcb.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
                std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
                // Interlaced images arrive in four passes of rows.
                std::vector<int> rows;
                if (desc.Interlace) {
                    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                        for (int y = first; y < desc.Height; y += step) rows.push_back(y);
                    }
                } else {
                    for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
                }
                bool complete = true;
                for (int y : rows) {
                    if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) {
                        complete = false;
                        break;
                    }
                    int cy = desc.Top + y;
                    if (!map || cy < 0 || cy >= height) continue;
                    for (int x = 0; x < desc.Width; ++x) {
                        int cx = desc.Left + x;
                        int index = line[static_cast<size_t>(x)];
                        if (cx < 0 || cx >= width || index == gcb.TransparentColor || index >= map->ColorCount)
                            continue;
                        const GifColorType& c = map->Colors[index];
                        uint8_t* p = &canvas[(static_cast<size_t>(cy) * width + cx) * 4];
                        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
                    }
                }
                if (!complete) {
                    done = true;
                    break;
                }
                auto frame = Image::fromRgba(width, height, canvas.data(), scale);
                if (!frame) {
                    done = true;
                    break;
                }
                result.frames.push_back(std::move(frame));
                double delay = gcb.DelayTime / 100.0;
                result.delays.push_back(delay < kMinimumDelay ? kDefaultDelay : delay);
                result.statedDelays.push_back(hasControlBlock ? std::optional<double>(delay) : std::nullopt);
                if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                    for (int y = std::max(0, desc.Top); y < std::min(height, desc.Top + desc.Height); ++y) {
                        for (int x = std::max(0, desc.Left); x < std::min(width, desc.Left + desc.Width); ++x) {
                            std::memset(&canvas[(static_cast<size_t>(y) * width + x) * 4], 0, 4);
                        }
                    }
                } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
                    canvas = std::move(before);
                }
                gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};  // applies to one frame
                hasControlBlock = false;
                break;
            }
            case TERMINATE_RECORD_TYPE:
            default: done = true; break;
        }
    }
    DGifCloseFile(gif, &error);
    if (result.frames.empty()) return std::nullopt;
    return result;
}

}  // namespace kavri::platform
