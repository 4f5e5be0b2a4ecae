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

    std::shared_ptr<KavriImage> image;
    std::shared_ptr<Corners> corners;
    int imageWidth;
    int imageHeight;
};

}  // namespace kavri
