#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// A document's four corner points in pixels of its image (x to the right, y downwards), in the
/// order top-left, top-right, bottom-right, bottom-left. All eight coordinates 0 means no
/// corners are known. A shared reference object: derived shapes are new objects, so a holder
/// never changes corners it was handed. Arithmetic is single precision.
class Corners : public platform::Object, public Mappable, public KeyMappable, public Packable {
public:
    Corners() = default;
    Corners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

    std::shared_ptr<Corners> multipliedBy(float factor) const;
    std::shared_ptr<Corners> multipliedBy(float factorX, float factorY) const;
    /// x1, y1, x2, y2, x3, y3, x4, y4.
    std::array<float, 8> array() const;
    /// Extent of the x coordinates (max - min).
    float width() const;
    /// Extent of the y coordinates (max - min).
    float height() const;
    /// The same shape moved so that the smallest x and the smallest y are 0.
    std::shared_ptr<Corners> normalized() const;
    /// The bounding rectangle.
    platform::Rect cgRect() const;
    /// True when all eight coordinates equal 0 (-0 counts as 0; a NaN makes it false).
    bool isEmpty() const;

    /// Eight float 32 entries "x1", "y1", ..., "y4" in this order.
    Bytes packed() const override;
    /// Each coordinate from a float 32, or a float 64 rounded to single precision; integers and
    /// other kinds leave the coordinate as it was.
    void map(const MessagePackMap& from) override;
    /// Fills from the nested map under `key`; anything but a map leaves every coordinate as it was.
    void map(const MessagePackMap& from, std::string_view key) override;

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;

private:
    float minX() const;
    float minY() const;
};

}  // namespace kavri
