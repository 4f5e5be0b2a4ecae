#pragma once

#include <memory>

#include "basics/KavriImage.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// A frame together with the document corners the server found in it. The corners are given in
/// an image of imageWidth × imageHeight; map them onto the frame's pixels with the factors
/// image->width() / imageWidth and image->height() / imageHeight.
class DocumentImageReference : public platform::Object {
public:
    DocumentImageReference(std::shared_ptr<KavriImage> image, std::shared_ptr<Corners> corners, int imageWidth,
                           int imageHeight)
        : image(std::move(image)), corners(std::move(corners)), imageWidth(imageWidth), imageHeight(imageHeight) {}

    /// The corners in the frame's pixels; none without a frame, corners or picture size.
    std::shared_ptr<Corners> cornersInFrame() const {
        if (!image || !corners || imageWidth <= 0 || imageHeight <= 0) return nullptr;
        return corners->multipliedBy(static_cast<float>(image->width()) / static_cast<float>(imageWidth),
                                     static_cast<float>(image->height()) / static_cast<float>(imageHeight));
    }

    std::shared_ptr<KavriImage> image;
    std::shared_ptr<Corners> corners;
    int imageWidth;
    int imageHeight;
};

}  // namespace kavri
