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
    // DGifSlurp fails on a truncated file but keeps the images read before the damage.
    DGifSlurp(gif);
    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0 || static_cast<size_t>(width) * height > kMaxPixels || gif->ImageCount <= 0) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }

    GifFrames result;
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);  // RGBA
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        if (!image.RasterBits) break;  // the damage starts here
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        std::vector<uint8_t> before;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) before = canvas;

        if (map) {
            for (int y = 0; y < desc.Height; ++y) {
                int cy = desc.Top + y;
                if (cy < 0 || cy >= height) continue;
                for (int x = 0; x < desc.Width; ++x) {
                    int cx = desc.Left + x;
                    if (cx < 0 || cx >= width) continue;
                    int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    uint8_t* p = &canvas[(static_cast<size_t>(cy) * width + cx) * 4];
                    p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
                }
            }
        }
        result.frames.push_back(Image::fromRgba(width, height, canvas.data(), scale));
        double delay = gcb.DelayTime / 100.0;
        result.delays.push_back(delay < kMinimumDelay ? kDefaultDelay : delay);

        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, desc.Top); y < std::min(height, desc.Top + desc.Height); ++y) {
                for (int x = std::max(0, desc.Left); x < std::min(width, desc.Left + desc.Width); ++x) {
                    std::memset(&canvas[(static_cast<size_t>(y) * width + x) * 4], 0, 4);
                }
            }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(before);
        }
    }
    DGifCloseFile(gif, &error);
    if (result.frames.empty()) return std::nullopt;
    return result;
}

}  // namespace kavri::platform
