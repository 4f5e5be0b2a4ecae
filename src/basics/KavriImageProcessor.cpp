/*
 * Runs processing orders. Each order holds a KavriImage and a list of scale, crop and rotate
 * steps. process() first turns the image into a raw 4-byte-per-pixel image, or keeps a photo as a
 * bitmap. It then passes that through each step in order and returns a new bitmap. Each step
 * writes into its own reusable DynamicRawBuffer and hands on a pointer into it, so a raw image
 * stays valid only while its step lives and until the step runs again. The shared processor's lock
 * covers a whole run, including its converter and ARGB buffer.
 */
#include "basics/KavriImageProcessor.hpp"

#include <cmath>
#include <cstring>
#include <new>
#include <opencv2/core.hpp>

#include "basics/BitmapExtensions.hpp"
#include "basics/video/StillImageSource.hpp"
#include "platform/foundation/SystemLog.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/media/YpCbCr.hpp"

namespace kavri {

using platform::SystemLog;

namespace {

/// Drawing contexts of this headless platform render at one pixel per point.
constexpr double kMainScreenScale = 1.0;

// Built on first use, with thread-safe static initialisation, and reused for every conversion.
const platform::YpCbCrToARGB& conversionMatrix() {
    // BT.709 full range; a luminance code of 0 reads as 1.
    static const platform::YpCbCrToARGB matrix =
        *platform::YpCbCrToARGB::generate(platform::YpCbCrMatrix::ITU_R_709_2(), {0, 128, 255, 255, 255, 1, 255, 0});
    return matrix;
}

bool isUsableSize(double width, double height) {
    // Rejects NaN, infinities and sides outside 1 … kMaximumSide. A side of 0.5 fails.
    return std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 &&
           width <= KavriImageProcessor::kMaximumSide && height <= KavriImageProcessor::kMaximumSide;
}

// Scales either to a fixed size or by a factor of the incoming size.
class OrderEntryScale : public KavriImageProcessor::OrderEntry {
public:
    enum class ScaleMethod { DIRECT = 0, FACTOR = 1 };
    explicit OrderEntryScale(platform::Size toSize) : targetSize_(toSize), scaleMethod_(ScaleMethod::DIRECT) {}
    explicit OrderEntryScale(float factor) : scaleFactor_(factor), scaleMethod_(ScaleMethod::FACTOR) {}

    std::string name() const override { return "Scale"; }

    std::optional<KavriImageProcessor::RawImage> process(const KavriImageProcessor::RawImage& source) override {
        platform::Size target = targetSize_;
        if (scaleMethod_ == ScaleMethod::FACTOR) {
            // The factor is applied in single precision and truncated. A 1001 × 1920 source at 0.5
            // gives 500 × 960.
            target = {std::trunc(static_cast<float>(source.width) * scaleFactor_),
                      std::trunc(static_cast<float>(source.height) * scaleFactor_)};
        }
        return scale(source, target);
    }

private:
    std::optional<KavriImageProcessor::RawImage> scale(const KavriImageProcessor::RawImage& source,
                                                       platform::Size target) {
        // A photo stays a bitmap through this step.
        if (source.originalImage) {
            const auto photoSize = source.originalImage->size();
            platform::BitmapPtr result = source.originalImage;
            // An exactly equal size returns the input bitmap itself. Any other size must pass
            // isUsableSize() before resizing.
            if (photoSize != target) {
                result = isUsableSize(target.width, target.height)
                             ? platform::Drawing::resized(*source.originalImage, target.width, target.height, 1.0)
                             : nullptr;
            }
            if (!result) {
                SystemLog::print("ImageScale: Could not allocate buffer");
                return std::nullopt;
            }
            return KavriImageProcessor::RawImage{nullptr, result, static_cast<int>(target.width),
                                                 static_cast<int>(target.height)};
        }
        // The raw path reuses the step's buffer, so the result is overwritten the next time this
        // step runs.
        uint8_t* buffer = rawScaleBuffer_.ensureCapacity(target);
        if (!buffer) {
            SystemLog::print("ImageScale: Could not allocate buffer");
            return std::nullopt;
        }
        const int width = static_cast<int>(target.width), height = static_cast<int>(target.height);
        // Both sides use a stride of width × 4, so the source must be tightly packed.
        const int code =
            platform::scale8888({source.data, source.width, source.height, static_cast<size_t>(source.width) * 4},
                                {buffer, width, height, static_cast<size_t>(width) * 4});
        if (code != platform::MediaError::kNoError) {
            SystemLog::print("ImageScale: Error in scale routine. Code: " + std::to_string(code));
            return std::nullopt;
        }
        return KavriImageProcessor::RawImage{buffer, nullptr, width, height};
    }

    platform::Size targetSize_{0, 0};
    float scaleFactor_ = 1.0f;
    ScaleMethod scaleMethod_;
    KavriImageProcessor::DynamicRawBuffer rawScaleBuffer_{4};
};

class OrderEntryCrop : public KavriImageProcessor::OrderEntry {
public:
    explicit OrderEntryCrop(platform::Rect toRect) : cropRect_(toRect) {}
    std::string name() const override { return "Crop"; }
    std::optional<KavriImageProcessor::RawImage> process(const KavriImageProcessor::RawImage& source) override {
        return crop(source, cropRect_);
    }

    /// The crop rectangle moved and trimmed into a W × H image: a negative origin moves to the
    /// edge, an edge beyond the image is pulled in. Nothing for a rectangle that is not finite,
    /// starts beyond the image or keeps no pixel.
    static std::optional<platform::Rect> alignedRect(platform::Size size, platform::Rect cropRect) {
        // Worked example: a 100 × 50 image with rect (−10, 5, 40, 60). x becomes 0 and keeps width
        // 40. y = 5 with height 60 overruns, so the height becomes 45. The result is (0, 5, 40,
        // 45).
        const double values[] = {cropRect.x(), cropRect.y(), cropRect.width(), cropRect.height()};
        for (double value : values) {
            if (!std::isfinite(value)) return std::nullopt;
        }
        // The origin comes from minX/minY and the sizes from absolute values.
        const double x = cropRect.minX(), y = cropRect.minY(), w = std::abs(cropRect.width()),
                     h = std::abs(cropRect.height());
        if (x > size.width || y > size.height) return std::nullopt;
        const double alignedX = std::max(0.0, x), alignedY = std::max(0.0, y);
        const double alignedW = alignedX + w > size.width ? size.width - alignedX : w;
        const double alignedH = alignedY + h > size.height ? size.height - alignedY : h;
        // Truncated to whole pixels the rectangle must keep at least one.
        if (std::trunc(alignedW) < 1 || std::trunc(alignedH) < 1) return std::nullopt;
        return platform::Rect(alignedX, alignedY, alignedW, alignedH);
    }

private:
    std::optional<KavriImageProcessor::RawImage> crop(const KavriImageProcessor::RawImage& source,
                                                      platform::Rect rect) {
        const auto aligned = alignedRect({static_cast<double>(source.width), static_cast<double>(source.height)}, rect);
        if (!aligned) {
            SystemLog::print("Cropping: Error - invalid crop area");
            return std::nullopt;
        }
        if (source.originalImage) {
            // Drawing the photo at the negative origin into a bitmap of the crop size leaves only
            // the rectangle visible.
            auto drawn = platform::Drawing::drawnAt(*source.originalImage, -aligned->x(), -aligned->y(),
                                                    aligned->width(), aligned->height(), kMainScreenScale);
            if (!drawn) {
                SystemLog::print("Cropping: Error - Could not allocate buffer");
                return std::nullopt;
            }
            return KavriImageProcessor::RawImage{nullptr, drawn, static_cast<int>(aligned->width()),
                                                 static_cast<int>(aligned->height())};
        }
        // The origin and size are truncated to whole pixels.
        const int x = static_cast<int>(aligned->x()), y = static_cast<int>(aligned->y());
        const int w = static_cast<int>(aligned->width()), h = static_cast<int>(aligned->height());
        uint8_t* buffer = rawCropBuffer_.ensureCapacity({static_cast<double>(w), static_cast<double>(h)});
        // A raw source without data is rejected here too.
        if (!buffer || !source.data) {
            SystemLog::print("Cropping: Error - Could not allocate buffer");
            return std::nullopt;
        }
        // Whole-pixel origins can still push the last column out by the truncation: keep inside.
        const int copyWidth = std::min(w, source.width - x);
        const int copyHeight = std::min(h, source.height - y);
        // Destination rows are w × 4 bytes apart; source rows are source.width × 4 apart. Bytes
        // past copyWidth keep the buffer's earlier contents.
        for (int i = 0; i < copyHeight; ++i) {
            std::memcpy(
                buffer + static_cast<size_t>(i) * static_cast<size_t>(w) * 4,
                source.data +
                    (static_cast<size_t>(y + i) * static_cast<size_t>(source.width) + static_cast<size_t>(x)) * 4,
                static_cast<size_t>(copyWidth) * 4);
        }
        return KavriImageProcessor::RawImage{buffer, nullptr, w, h};
    }

    platform::Rect cropRect_;
    KavriImageProcessor::DynamicRawBuffer rawCropBuffer_{4};
};

class OrderEntryRotate : public KavriImageProcessor::OrderEntry {
public:
    explicit OrderEntryRotate(float angle) : angle_(angle) {}
    std::string name() const override { return "Rotate"; }

    std::optional<KavriImageProcessor::RawImage> process(const KavriImageProcessor::RawImage& source) override {
        uint8_t rotateConstant = platform::Rotation::k0Degrees;
        // Angles are read clockwise: 90 maps to 270° counter-clockwise and 270 to 90°. Any other
        // angle leaves a raw image unturned.
        if (angle_ == 90) rotateConstant = platform::Rotation::k270DegreesCounterClockwise;
        if (angle_ == 180) rotateConstant = platform::Rotation::k180Degrees;
        if (angle_ == 270) rotateConstant = platform::Rotation::k90DegreesCounterClockwise;
        // A photo is turned by angle_ itself, not by the mapped constant.
        if (source.originalImage) {
            auto turned = rotated(source.originalImage, angle_);
            if (!turned) return std::nullopt;
            return KavriImageProcessor::RawImage{nullptr, turned, static_cast<int>(turned->size().width),
                                                 static_cast<int>(turned->size().height)};
        }
        return rotate(source, rotateConstant);
    }

private:
    std::optional<KavriImageProcessor::RawImage> rotate(const KavriImageProcessor::RawImage& source,
                                                        uint8_t rotateConstant) {
        // An odd rotation constant swaps width and height.
        const bool swaps = rotateConstant % 2 == 1;
        const int width = swaps ? source.height : source.width, height = swaps ? source.width : source.height;
        uint8_t* buffer = rawRotationBuffer_.ensureCapacity({static_cast<double>(width), static_cast<double>(height)});
        if (!buffer) {
            SystemLog::print("ImageScale: Could not allocate buffer");
            return std::nullopt;
        }
        const int code =
            platform::rotate8888({source.data, source.width, source.height, static_cast<size_t>(source.width) * 4},
                                 {buffer, width, height, static_cast<size_t>(width) * 4}, rotateConstant);
        if (code != platform::MediaError::kNoError) {
            SystemLog::print("ImageScale: Error in rotate routine. Code: " + std::to_string(code));
            return std::nullopt;
        }
        return KavriImageProcessor::RawImage{buffer, nullptr, width, height};
    }

    float angle_;
    KavriImageProcessor::DynamicRawBuffer rawRotationBuffer_{4};
};

}  // namespace

// A request whose truncated size equals the current one returns the existing memory without
// clearing it; the caller overwrites it.
uint8_t* KavriImageProcessor::DynamicRawBuffer::ensureCapacity(platform::Size forSize) {
    if (!isUsableSize(forSize.width, forSize.height)) return nullptr;
    const auto width = static_cast<size_t>(forSize.width), height = static_cast<size_t>(forSize.height);
    if (!rawBuffer_.empty() && static_cast<size_t>(rawBufferSize_.width) == width &&
        static_cast<size_t>(rawBufferSize_.height) == height) {
        return rawBuffer_.data();
    }
    // Swapping with an empty vector frees the old memory before the new allocation, so both are
    // never held at once.
    std::vector<uint8_t>().swap(rawBuffer_);
    rawBufferSize_ = {0, 0};
    // If allocation fails, the buffer is left empty with size zero, so the next call tries again.
    try {
        rawBuffer_.resize(width * height * static_cast<size_t>(bytesPerPixel_));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    rawBufferSize_ = {static_cast<double>(width), static_cast<double>(height)};
    return rawBuffer_.data();
}

KavriImageProcessor::OrderBuilder& KavriImageProcessor::OrderBuilder::scaleToSize(platform::Size size) {
    // Steps run in the order they are added. Each builder method returns the builder for chaining.
    entries_.push_back(std::make_shared<OrderEntryScale>(size));
    return *this;
}

KavriImageProcessor::OrderBuilder& KavriImageProcessor::OrderBuilder::scaleFactor(float factor) {
    entries_.push_back(std::make_shared<OrderEntryScale>(factor));
    return *this;
}

KavriImageProcessor::OrderBuilder& KavriImageProcessor::OrderBuilder::crop(platform::Rect toRect) {
    entries_.push_back(std::make_shared<OrderEntryCrop>(toRect));
    return *this;
}

KavriImageProcessor::OrderBuilder& KavriImageProcessor::OrderBuilder::rotate(float angle) {
    entries_.push_back(std::make_shared<OrderEntryRotate>(angle));
    return *this;
}

std::shared_ptr<KavriImageProcessor::ProcessingOrder> KavriImageProcessor::OrderBuilder::build() const {
    // build() is const, so the builder keeps its entries and can build again.
    return std::make_shared<ProcessingOrder>(image_, entries_);
}

KavriImageProcessor& KavriImageProcessor::shared() {
    // The processor is never deleted, so it stays usable during static destruction.
    static KavriImageProcessor* instance = new KavriImageProcessor();
    return *instance;
}

// One converter serves every process() call, under the processing lock.
KavriImageProcessor::KavriImageProcessor() : converterImage_(std::make_unique<StillImageSource>()) {}

platform::BitmapPtr KavriImageProcessor::process(const ProcessingOrder& order) {
    platform::BitmapPtr result;
    processingLock_.syncronize([&] {
        const auto& image = order.image;
        std::optional<RawImage> current;
        // A photo enters the steps as its bitmap, at its truncated point size.
        if (image && image->isARGB() && image->originalImage()) {
            const auto size = image->originalImage()->size();
            current =
                RawImage{nullptr, image->originalImage(), static_cast<int>(size.width), static_cast<int>(size.height)};
        } else if (image && image->isARGB()) {
            // An ARGB image without a photo goes through bitmap() and the converter. The resulting
            // plane points into the converter and stays valid until the next setCurrentImage(),
            // which only happens under this same lock.
            converterImage_->setPixelFormat(platform::PixelFormat::k32ARGB);
            auto bitmap = image->bitmap();
            // Without a bitmap the converter would keep an earlier image's planes.
            if (bitmap) converterImage_->setCurrentImage(bitmap);
            if (bitmap && converterImage_->err() == 0 && converterImage_->planeCount() >= 1) {
                const auto& plane = converterImage_->planes()[0];
                current = RawImage{plane.data, nullptr, static_cast<int>(plane.width), static_cast<int>(plane.height)};
            }
        } else if (image) {
            // Frames that are not ARGB are converted from their '420f' buffer.
            current = convertToARGB(image->buffer());
        } else {
            SystemLog::print("ConvertToARGB: Error - buffer is null");
        }
        if (!current) {
            SystemLog::print("ImageProcessor: Convertion to ARGB failed");
            return;
        }
        for (const auto& entry : order.entries) {
            // A null entry is skipped and leaves the image unchanged. Only a non-null entry can
            // fail, so name() is safe to call in the failure log.
            auto next = entry ? entry->process(*current) : current;
            if (!next) {
                SystemLog::print("ImageProcessor: Process FAILED on step: " + entry->name());
                return;
            }
            current = next;
        }
        // An image that stayed a bitmap through every step is returned as is.
        if (current->originalImage) {
            result = current->originalImage;
            return;
        }
        // Raw results are copied out, so they do not depend on the step buffers that are reused
        // later.
        result = createCGImageRef(*current);
        if (!result) SystemLog::print("ImageProcessor: Convertion to CGImageRef FAILED");
    });
    return result;
}

std::optional<KavriImageProcessor::RawImage> KavriImageProcessor::convertToARGB(
    const std::shared_ptr<platform::PixelBuffer>& buffer) {
    if (!buffer) {
        SystemLog::print("ConvertToARGB: Error - buffer is null");
        return std::nullopt;
    }
    buffer->lockBaseAddress();
    // The guard unlocks the buffer on every return below.
    struct Unlock {
        platform::PixelBuffer& buffer;
        ~Unlock() { buffer.unlockBaseAddress(); }
    } unlock{*buffer};
    const int width = buffer->width(), height = buffer->height();
    const uint8_t* luminance = buffer->baseAddressOfPlane(0);
    const uint8_t* chroma = buffer->baseAddressOfPlane(1);
    // Only full-range bi-planar '420f' buffers with both planes are accepted.
    if (!luminance || !chroma || buffer->pixelFormat() != platform::PixelFormat::k420YpCbCr8BiPlanarFullRange) {
        SystemLog::print("ConvertToARGB: Error - could not obtain plane data. Possibly wrong format?");
        return std::nullopt;
    }
    uint8_t* target = rawRGBBuffer_.ensureCapacity({static_cast<double>(width), static_cast<double>(height)});
    if (!target) {
        SystemLog::print("ConvertToARGB: Error - could not allocate target buffer");
        return std::nullopt;
    }
    // Writes tightly packed ARGB rows of width × 4 bytes with alpha fixed at 255, into the
    // processor's one reusable buffer.
    const int code = conversionMatrix().convert420BiPlanar({luminance, buffer->bytesPerRowOfPlane(0)},
                                                           {chroma, buffer->bytesPerRowOfPlane(1)}, width, height,
                                                           target, static_cast<size_t>(width) * 4, 255);
    if (code != platform::MediaError::kNoError) {
        SystemLog::print("ConvertToARGB: Error in conversion routine. Code: " + std::to_string(code));
        return std::nullopt;
    }
    return RawImage{target, nullptr, width, height};
}

platform::BitmapPtr KavriImageProcessor::createCGImageRef(const RawImage& source) {
    if (source.originalImage) return source.originalImage;
    // A raw image without data or with a side below 1 yields nothing.
    if (!source.data || source.width < 1 || source.height < 1) return nullptr;
    // Bytes A, R, G, B (alpha first, not premultiplied) into the bitmap's R, G, B, A: a copy,
    // so the result shares no memory with the processor or the order.
    cv::Mat rgba(source.height, source.width, CV_8UC4);
    platform::argbToRGBA(source.data, rgba.data,
                         static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
    return platform::Bitmap::make(rgba);
}

}  // namespace kavri
