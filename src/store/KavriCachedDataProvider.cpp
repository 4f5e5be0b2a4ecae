#include "store/KavriCachedDataProvider.hpp"

#include "platform/media/ImageOps.hpp"

namespace kavri {

namespace {
/// Drawing contexts of this headless platform render at one pixel per point.
constexpr double kMainScreenScale = 1.0;
}  // namespace

KavriCachedDataProvider& KavriCachedDataProvider::shared() {
    static KavriCachedDataProvider* instance = new KavriCachedDataProvider();
    return *instance;
}

void KavriCachedDataProvider::setLastSendingImage(std::shared_ptr<LastSendingImage> record) {
    std::lock_guard lock(mutex_);
    lastSendingImage_ = std::move(record);
}

platform::BitmapPtr KavriCachedDataProvider::getLastSendingImage() const {
    std::shared_ptr<LastSendingImage> record;
    {
        std::lock_guard lock(mutex_);
        record = lastSendingImage_;
    }
    if (!record) return nullptr;
    if (record->croppedImage) return record->croppedImage;
    auto bitmap = record->image ? record->image->bitmap() : nullptr;
    if (!record->corners) return bitmap;
    if (!bitmap) return nullptr;
    const auto rect = record->corners->cgRect();
    return platform::Drawing::drawnAt(*bitmap, -rect.x(), -rect.y(), rect.width(), rect.height(), kMainScreenScale);
}

}  // namespace kavri
