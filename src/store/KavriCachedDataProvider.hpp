#pragma once

#include <memory>
#include <mutex>

#include "basics/KavriImage.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/media/Bitmap.hpp"

namespace kavri {

/// The last document image a step service sent: the frame, the document's corners in that
/// frame's coordinates (none for a whole frame) and an already cropped image (left empty by every
/// writer). Not changed after creation.
class LastSendingImage : public platform::Object {
public:
    LastSendingImage(std::shared_ptr<KavriImage> image, std::shared_ptr<Corners> corners,
                     platform::BitmapPtr croppedImage)
        : image(std::move(image)), corners(std::move(corners)), croppedImage(std::move(croppedImage)) {}

    const std::shared_ptr<KavriImage> image;
    const std::shared_ptr<Corners> corners;
    const platform::BitmapPtr croppedImage;
};

/// Remembers the last document image sent to the server, so that a server message about it can
/// show it. Writers run on the services' queues, the reader on the main queue; the record is
/// swapped and read atomically. The orchestrator empties it (nullptr) at each start and end of a
/// session.
class KavriCachedDataProvider {
public:
    static KavriCachedDataProvider& shared();

    void setLastSendingImage(std::shared_ptr<LastSendingImage> record);
    /// The cropped image when the record has one; else the frame's bitmap, cropped to the
    /// corners' bounding rectangle when there are corners (computed anew on every call; the
    /// rectangle is clipped to the frame, so the crop is never larger than the frame). Nothing
    /// without a record or a bitmap, for corners that are not finite, or for a rectangle that
    /// keeps no pixel of the frame.
    platform::BitmapPtr getLastSendingImage() const;

private:
    KavriCachedDataProvider() = default;
    mutable std::mutex mutex_;
    std::shared_ptr<LastSendingImage> lastSendingImage_;
};

}  // namespace kavri
