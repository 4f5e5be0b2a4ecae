#include "store/KavriCachedDataProvider.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/media/ImageOps.hpp"

namespace kavri {

namespace {
/// Drawing contexts of this headless platform render at one pixel per point.
constexpr double kMainScreenScale = 1.0;

/// The corners' bounding box within the frame. The corners come from the server, so their box is
/// clipped to the frame before anything of its size is drawn; corners that are not finite or whose
/// box keeps no pixel of the frame give nothing.
std::optional<platform::Rect> cropRect(const Corners& corners, platform::Size frame) {
    const auto values = corners.array();
    if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) return std::nullopt;
    const auto box = corners.cgRect();
    const double left = std::max(0.0, box.x()), top = std::max(0.0, box.y());
    const double right = std::min(frame.width, box.x() + box.width());
    const double bottom = std::min(frame.height, box.y() + box.height());
    if (!(right - left >= 1) || !(bottom - top >= 1)) return std::nullopt;
    return platform::Rect(left, top, right - left, bottom - top);
}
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
    const auto rect = cropRect(*record->corners, bitmap->size());
    if (!rect) return nullptr;
    return platform::Drawing::drawnAt(*bitmap, -rect->x(), -rect->y(), rect->width(), rect->height(), kMainScreenScale);
}

}  // namespace kavri
