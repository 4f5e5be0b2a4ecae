/*
 * Stores four document corners and derives new Corners objects from them: scaled copies, copies
 * moved so the smallest x and y are 0, and the bounding box. Packs and reads them as eight named
 * float entries.
 */
#include "networking/websockets/data/Corners.hpp"

#include <algorithm>

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

Corners::Corners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
    : x1(x1), y1(y1), x2(x2), y2(y2), x3(x3), y3(y3), x4(x4), y4(y4) {}

// Scales both axes by the same factor. For example, factor 2 turns (10, 20) into (20, 40).
std::shared_ptr<Corners> Corners::multipliedBy(float factor) const {
    return multipliedBy(factor, factor);
}

// Scales each axis on its own. For example, factorX 2 and factorY 0.5 turn (10, 20) into (20, 10).
// The receiver is left unchanged.
std::shared_ptr<Corners> Corners::multipliedBy(float factorX, float factorY) const {
    return std::make_shared<Corners>(x1 * factorX, y1 * factorY, x2 * factorX, y2 * factorY, x3 * factorX, y3 * factorY,
                                     x4 * factorX, y4 * factorY);
}

std::array<float, 8> Corners::array() const {
    return {x1, y1, x2, y2, x3, y3, x4, y4};
}

float Corners::minX() const {
    return std::min({x1, x2, x3, x4});
}
float Corners::minY() const {
    return std::min({y1, y2, y3, y4});
}
// For x values 10, 110, 100 and 5, the width is 110 - 5 = 105.
float Corners::width() const {
    return std::max({x1, x2, x3, x4}) - minX();
}
float Corners::height() const {
    return std::max({y1, y2, y3, y4}) - minY();
}

// For example, corners with smallest x 5 and smallest y 20 are shifted by (-5, -20), so (5, 30)
// becomes (0, 10).
std::shared_ptr<Corners> Corners::normalized() const {
    const float dx = minX();
    const float dy = minY();
    return std::make_shared<Corners>(x1 - dx, y1 - dy, x2 - dx, y2 - dy, x3 - dx, y3 - dy, x4 - dx, y4 - dy);
}

// Origin is the smallest x and y, and the size is the extent on each axis. For a tilted
// quadrilateral, the rectangle covers all four points.
platform::Rect Corners::cgRect() const {
    return platform::Rect(minX(), minY(), width(), height());
}

bool Corners::isEmpty() const {
    const auto coordinates = array();
    return std::all_of(coordinates.begin(), coordinates.end(), [](float v) { return v == 0.0f; });
}

// The keys are written as literals. They must stay identical to the ones map() reads, or a packed
// value will not read back.
Bytes Corners::packed() const {
    return MessagePackEncoder()
        .add("x1", x1)
        .add("y1", y1)
        .add("x2", x2)
        .add("y2", y2)
        .add("x3", x3)
        .add("y3", y3)
        .add("x4", x4)
        .add("y4", y4)
        .pack();
}

void Corners::map(const MessagePackMap& from) {
    kavri::map(x1, from, "x1");
    kavri::map(y1, from, "y1");
    kavri::map(x2, from, "x2");
    kavri::map(y2, from, "y2");
    kavri::map(x3, from, "x3");
    kavri::map(y3, from, "y3");
    kavri::map(x4, from, "x4");
    kavri::map(y4, from, "y4");
}

void Corners::map(const MessagePackMap& from, std::string_view key) {
    if (auto nested = from.getObject(key)) map(*nested);
}

}  // namespace kavri
