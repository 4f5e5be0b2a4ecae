#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/foundation/Object.hpp"
#include "platform/media/Bitmap.hpp"
#include "platform/media/PixelBuffer.hpp"

namespace kavri {

/// One camera frame or still photo as it travels through the framework.
///
/// A video frame holds a '420f' pixel buffer; its full-colour and grayscale images share that
/// buffer and carry the same identifier (capture time in milliseconds since 1970). A still photo
/// holds its decoded bitmap (`originalImage`) and no buffer. Every field but the two cached
/// bitmaps is fixed at construction, so images cross threads freely; bitmap() fills its cache
/// under a per-image lock.
class KavriImage : public platform::Object {
public:
    enum class ImageFormat { full = 0, grayscale = 1 };

    KavriImage(std::shared_ptr<platform::PixelBuffer> buffer, ImageFormat format, uint64_t identifier, bool isARGB,
               platform::BitmapPtr originalImage);

    const std::shared_ptr<platform::PixelBuffer>& buffer() const { return buffer_; }
    ImageFormat format() const { return format_; }
    uint64_t identifier() const { return identifier_; }
    /// Pixels of the buffer, or the photo's points truncated; 0 with neither.
    int width() const { return width_; }
    int height() const { return height_; }
    bool isARGB() const { return isARGB_; }
    const platform::BitmapPtr& originalImage() const { return originalImage_; }

    /// The frame as a bitmap: colour (BT.709 full range) or the luminance plane after the format,
    /// computed once and cached; a still photo's bitmap is the photo itself. Nothing when the
    /// conversion fails or the image holds neither buffer nor photo.
    platform::BitmapPtr bitmap() const;
    /// The frame's pixel buffer (nullptr for a still photo).
    const std::shared_ptr<platform::PixelBuffer>& pixelBuffer() const { return buffer_; }

private:
    static platform::BitmapPtr fullImage(platform::PixelBuffer& imageBuffer);
    static platform::BitmapPtr grayscaleImage(platform::PixelBuffer& imageBuffer);

    // Declared first so that it is released first.
    const std::shared_ptr<platform::PixelBuffer> buffer_;
    const ImageFormat format_;
    const uint64_t identifier_;
    int width_ = 0;
    int height_ = 0;
    const bool isARGB_;
    mutable std::mutex cacheMutex_;
    mutable platform::BitmapPtr cachedFullBitmap_;
    mutable platform::BitmapPtr cachedGrayBitmap_;
    const platform::BitmapPtr originalImage_;
};

}  // namespace kavri
