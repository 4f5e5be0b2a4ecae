#include "platform/ui/GifDecoder.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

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

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Opens the data and reads its screen descriptor. None when giflib does not take the data or the
// canvas is beyond the limits, before anything is allocated for the canvas.
GifHandle openScreen(Reader& reader) {
    int error = 0;
    GifHandle gif(DGifOpen(&reader, readGif, &error));
    if (!gif || !withinLimits(gif->SWidth, gif->SHeight)) return nullptr;
    return gif;
}

// The graphic control block that applies to the next image record; `stated` when the file gave one.
struct FrameControl {
    GraphicsControlBlock block{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool stated = false;
};

// Reads one extension record and keeps its graphic control block, if it is one. False when the
// record is damaged.
bool readExtension(GifFileType* gif, FrameControl& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        control.stated = DGifExtensionToGCB(block[0], block + 1, &control.block) == GIF_OK;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

// One image record: its place on the canvas, its colour table (none when the file has neither a
// local nor a global one) and its colour indices row by row from the top.
struct ImageRecord {
    int left, top, width, height;
    const ColorMapObject* colors;  // owned by the open file, valid until its next record is read
    std::vector<GifPixelType> indices;
};

// Reads the descriptor and the rows of one image record, putting interlaced rows (stored in four
// passes) back in order. None when the record is damaged or larger than the limits, which is
// checked before anything is allocated for its rows.
std::optional<ImageRecord> decodeImageRecord(GifFileType* gif) {
    if (DGifGetImageDesc(gif) != GIF_OK) return std::nullopt;
    const GifImageDesc& desc = gif->Image;
    if (!withinLimits(desc.Width, desc.Height)) return std::nullopt;
    ImageRecord record{desc.Left,
                       desc.Top,
                       desc.Width,
                       desc.Height,
                       desc.ColorMap ? desc.ColorMap : gif->SColorMap,
                       std::vector<GifPixelType>(static_cast<size_t>(desc.Width) * desc.Height)};
    std::vector<int> rows;
    if (desc.Interlace) {
        for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = first; y < desc.Height; y += step) rows.push_back(y);
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
        if (DGifGetLine(gif, &record.indices[static_cast<size_t>(y) * desc.Width], desc.Width) != GIF_OK)
            return std::nullopt;
    }
    return record;
}

// The picture the frames are composed onto: RGBA, rows from the top, transparent at first.
struct Canvas {
    Canvas(int width, int height) : width(width), height(height), rgba(pixelCount() * 4, 0) {}
    size_t pixelCount() const { return static_cast<size_t>(width) * height; }
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    int width, height;
    std::vector<uint8_t> rgba;
};

// Draws the record's pixels over the canvas; the transparent index, indices beyond the colour
// table and pixels off the canvas leave it as it is.
void draw(Canvas& canvas, const ImageRecord& record, int transparentIndex) {
    const ColorMapObject* map = record.colors;
    if (!map) return;
    for (int y = 0; y < record.height; ++y) {
        const int cy = record.top + y;
        if (cy < 0 || cy >= canvas.height) continue;
        for (int x = 0; x < record.width; ++x) {
            const int cx = record.left + x;
            const int index = record.indices[static_cast<size_t>(y) * record.width + x];
            if (cx < 0 || cx >= canvas.width || index == transparentIndex || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            uint8_t* p = canvas.at(cx, cy);
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
        }
    }
}

// Makes the record's area of the canvas transparent again.
void clear(Canvas& canvas, const ImageRecord& record) {
    for (int y = std::max(0, record.top); y < std::min(canvas.height, record.top + record.height); ++y) {
        for (int x = std::max(0, record.left); x < std::min(canvas.width, record.left + record.width); ++x) {
            std::memset(canvas.at(x, y), 0, 4);
        }
    }
}

// Composes one frame: the record drawn over the canvas gives the frame; then the record is
// disposed of as its control block says, which leaves the canvas the next frame is drawn on.
// None when no image can be made of the canvas.
std::shared_ptr<Image> composeFrame(Canvas& canvas, const ImageRecord& record, const GraphicsControlBlock& control,
                                    double scale) {
    std::vector<uint8_t> before;
    if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas.rgba;
    draw(canvas, record, control.TransparentColor);
    auto frame = Image::fromRgba(canvas.width, canvas.height, canvas.rgba.data(), scale);
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
        clear(canvas, record);
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
        canvas.rgba = std::move(before);
    }
    return frame;
}

// Adds a composed frame with the delay its control block states; too short a delay, or none,
// shows the frame for the default time.
void append(GifFrames& result, std::shared_ptr<Image> frame, const FrameControl& control) {
    const double delay = control.block.DelayTime / 100.0;
    result.frames.push_back(std::move(frame));
    result.delays.push_back(delay < GifDecoder::kMinimumDelay ? GifDecoder::kDefaultDelay : delay);
    result.statedDelays.push_back(control.stated ? std::optional<double>(delay) : std::nullopt);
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
    return decodeFrames(data, scale, std::numeric_limits<size_t>::max());
}

std::shared_ptr<Image> GifDecoder::decodeFirstFrame(const std::vector<uint8_t>& data, double scale) {
    auto decoded = decodeFrames(data, scale, 1);
    return decoded ? decoded->frames.front() : nullptr;
}

std::optional<GifFrames> GifDecoder::decodeFrames(const std::vector<uint8_t>& data, double scale, size_t maxFrames) {
    Reader reader{data};
    const GifHandle gif = openScreen(reader);
    if (!gif) return std::nullopt;
    Canvas canvas(gif->SWidth, gif->SHeight);
    // Record by record rather than all at once, so that every frame's size is checked before
    // anything is allocated for it; a damaged record ends decoding with the frames read so far.
    const size_t frameLimit = std::min(maxFrames, std::max<size_t>(1, kMaxTotalPixels / canvas.pixelCount()));
    GifFrames result;
    FrameControl control;
    bool done = false;
    while (!done && result.frames.size() < frameLimit) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) break;
        switch (type) {
            case EXTENSION_RECORD_TYPE: done = !readExtension(gif.get(), control); break;
            case IMAGE_DESC_RECORD_TYPE: {
                const auto record = decodeImageRecord(gif.get());
                auto frame = record ? composeFrame(canvas, *record, control.block, scale) : nullptr;
                if (!frame) {
                    done = true;
                    break;
                }
                append(result, std::move(frame), control);
                control = {};  // a control block applies to one frame
                break;
            }
            case TERMINATE_RECORD_TYPE:
            default: done = true; break;
        }
    }
    if (result.frames.empty()) return std::nullopt;
    return result;
}

}  // namespace kavri::platform
