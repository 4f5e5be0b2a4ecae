/*
 * Builds KavriImage values and turns their pixel buffer into bitmaps on demand. The constructor
 * fixes the size from the buffer or the photo, and bitmap() converts through fullImage() or
 * grayscaleImage() under the image's lock.
 */
#include "basics/KavriImage.hpp"

#include "platform/media/FrameConversion.hpp"

namespace kavri {

KavriImage::KavriImage(std::shared_ptr<platform::PixelBuffer> buffer, ImageFormat format, uint64_t identifier,
                       bool isARGB, platform::BitmapPtr originalImage)
    : buffer_(std::move(buffer)),
      format_(format),
      identifier_(identifier),
      isARGB_(isARGB),
      originalImage_(std::move(originalImage)) {
    // When both a buffer and a photo are given, the buffer decides the size. The buffer is locked
    // while its size is read.
    if (buffer_) {
        buffer_->lockBaseAddress();
        width_ = buffer_->width();
        height_ = buffer_->height();
        buffer_->unlockBaseAddress();
    } else if (originalImage_) {
        width_ = static_cast<int>(originalImage_->size().width);
        height_ = static_cast<int>(originalImage_->size().height);
        // A photo is its own full bitmap, so the cache starts filled.
        cachedFullBitmap_ = originalImage_;
    }
}

platform::BitmapPtr KavriImage::bitmap() const {
    // Images without a buffer return the photo, or nothing, without taking the lock.
    if (!buffer_) return originalImage_;
    std::lock_guard lock(cacheMutex_);
    if (format_ == ImageFormat::grayscale) {
        // A failed conversion leaves the cache empty, so the next call tries again.
        if (!cachedGrayBitmap_) cachedGrayBitmap_ = grayscaleImage(*buffer_);
        return cachedGrayBitmap_;
    }
    // A photo given alongside a buffer takes precedence over converting the buffer.
    if (!cachedFullBitmap_) cachedFullBitmap_ = originalImage_ ? originalImage_ : fullImage(*buffer_);
    return cachedFullBitmap_;
}

platform::BitmapPtr KavriImage::fullImage(platform::PixelBuffer& imageBuffer) {
    imageBuffer.lockBaseAddress();
    auto result = platform::FrameConversion::colourBitmap(imageBuffer);
    imageBuffer.unlockBaseAddress();
    return result;
}

platform::BitmapPtr KavriImage::grayscaleImage(platform::PixelBuffer& imageBuffer) {
    imageBuffer.lockBaseAddress();
    auto result = platform::FrameConversion::luminanceBitmap(imageBuffer);
    imageBuffer.unlockBaseAddress();
    return result;
}

}  // namespace kavri
