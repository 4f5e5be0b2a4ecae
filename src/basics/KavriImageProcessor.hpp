#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/KavriImage.hpp"
#include "basics/Lock.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/media/Bitmap.hpp"

namespace kavri {

class StillImageSource;

/// Crops, scales and rotates frames before they are encoded and sent.
///
/// A camera frame is converted once from '420f' to 8-bit ARGB (BT.709, full range with the
/// luminance floor at 1) and then passes an ordered list of steps on raw pixels; a still photo is
/// processed by drawing instead. One process-wide instance; process() holds the processing lock
/// for the whole call (the conversion buffer is shared), so calls from the services' sender
/// queues run one at a time. The returned bitmap owns its pixels.
class KavriImageProcessor {
public:
    /// The picture between two steps: packed ARGB rows (width × 4 bytes) on the raw path, or a
    /// bitmap on the drawing path. Does not own `data`.
    struct RawImage {
        uint8_t* data = nullptr;
        platform::BitmapPtr originalImage;
        int width = 0;
        int height = 0;
    };

    /// A growable scratch buffer of 4-byte pixels, reallocated when the size changes.
    class DynamicRawBuffer {
    public:
        explicit DynamicRawBuffer(int bytesPerPixel) : bytesPerPixel_(bytesPerPixel) {}
        /// Memory for integer(width) × integer(height) pixels; nothing for a size below one pixel,
        /// beyond the size limit, or when allocation fails.
        uint8_t* ensureCapacity(platform::Size forSize);

    private:
        int bytesPerPixel_;
        std::vector<uint8_t> rawBuffer_;
        platform::Size rawBufferSize_{0, 0};
    };

    /// One processing step. The base passes its source on.
    class OrderEntry {
    public:
        virtual ~OrderEntry() = default;
        virtual std::optional<RawImage> process(const RawImage& source) { return source; }
        virtual std::string name() const { return "Base"; }
    };

    class ProcessingOrder {
    public:
        ProcessingOrder(std::shared_ptr<KavriImage> image, std::vector<std::shared_ptr<OrderEntry>> entries)
            : image(std::move(image)), entries(std::move(entries)) {}
        const std::shared_ptr<KavriImage> image;
        std::vector<std::shared_ptr<OrderEntry>> entries;
    };

    /// Builds an order step by step: OrderBuilder(frame).crop(rect).scaleFactor(0.5f).build().
    class OrderBuilder {
    public:
        explicit OrderBuilder(std::shared_ptr<KavriImage> image) : image_(std::move(image)) {}
        OrderBuilder& scaleToSize(platform::Size size);
        OrderBuilder& scaleFactor(float factor);
        OrderBuilder& crop(platform::Rect toRect);
        OrderBuilder& rotate(float angle);
        std::shared_ptr<ProcessingOrder> build() const;

    private:
        std::shared_ptr<KavriImage> image_;
        std::vector<std::shared_ptr<OrderEntry>> entries_;
    };

    /// The largest picture a step produces, in pixels per side.
    static constexpr int kMaximumSide = 16384;

    static KavriImageProcessor& shared();

    /// The processed picture, or nothing when a stage fails (its message is printed).
    platform::BitmapPtr process(const ProcessingOrder& order);

private:
    KavriImageProcessor();
    std::optional<RawImage> convertToARGB(const std::shared_ptr<platform::PixelBuffer>& buffer);
    static platform::BitmapPtr createCGImageRef(const RawImage& source);

    std::unique_ptr<StillImageSource> converterImage_;
    Lock processingLock_;
    DynamicRawBuffer rawRGBBuffer_{4};
};

}  // namespace kavri
