#pragma once

#include <cstdint>
#include <vector>

#include "platform/foundation/Geometry.hpp"

typedef struct _cairo cairo_t;

namespace kavri::platform {

/// Which corners of a rectangle a rounded path rounds.
enum RectCorner : uint8_t {
    topLeft = 1,
    topRight = 2,
    bottomLeft = 4,
    bottomRight = 8,
    allCorners = 15,
};

/// A vector path of lines, cubic curves and circular arcs in point coordinates (y down), with a
/// fill rule. Paths are values; shape layers and masks copy them.
class BezierPath {
public:
    BezierPath() = default;

    static BezierPath rect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    /// Rounds only `corners`, with radii clamped to half the rectangle's sides.
    static BezierPath roundedRect(const Rect& r, uint8_t corners, Size radii);
    static BezierPath oval(const Rect& r);
    /// An arc of `radius` about `center` from `startAngle` to `endAngle` (radians, 0 along +x);
    /// clockwise as seen on screen means increasing angles.
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();
    /// Adds the subpaths of `other`; with the even-odd rule an inner subpath becomes a hole.
    void append(const BezierPath& other);

    bool usesEvenOddFillRule = false;

    bool isEmpty() const { return elements_.empty(); }
    /// Whether the fill of the path (by its rule) covers `p`.
    bool contains(Point p) const;
    /// The smallest rectangle holding the path's fill (control points excluded).
    Rect bounds() const;
    /// Adds the path to a cairo context's current path (the fill rule is the caller's).
    void addTo(cairo_t* cr) const;

private:
    enum class Kind { move, line, curve, arc, close };
    struct Element {
        Kind kind;
        Point p;            // end point, or the arc's centre
        Point c1, c2;       // curve control points
        double radius = 0;  // arc
        double start = 0, end = 0;
        bool clockwise = true;
    };
    std::vector<Element> elements_;
};

}  // namespace kavri::platform
