/*
 * Records a path as a list of move, line, curve, arc and close elements, built by the shape
 * factories or the element methods. addTo replays that list onto a cairo context. It is used
 * directly for drawing, and by contains and bounds on a throwaway one-pixel context to answer
 * geometric queries. The fill rule is kept beside the elements and is applied only by contains.
 */
#include "platform/ui/BezierPath.hpp"

#include <cairo.h>

#include <cmath>
#include <memory>

namespace kavri::platform {
namespace {

/// A scratch context for geometric queries; cairo answers them without drawing.
std::unique_ptr<cairo_t, void (*)(cairo_t*)> scratchContext() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // The context holds its own reference to the surface, so dropping this one lets cairo_destroy
    // free both.
    cairo_surface_destroy(surface);
    return {cr, cairo_destroy};
}

}  // namespace

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath path;
    // Traced top-left, top-right, bottom-right, bottom-left: clockwise on a y-down screen.
    path.moveTo({r.minX(), r.minY()});
    path.lineTo({r.maxX(), r.minY()});
    path.lineTo({r.maxX(), r.maxY()});
    path.lineTo({r.minX(), r.maxY()});
    path.closePath();
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius) {
    return roundedRect(r, allCorners, {cornerRadius, cornerRadius});
}

BezierPath BezierPath::roundedRect(const Rect& r, uint8_t corners, Size radii) {
    // Both radii are clamped to half the sides, and the smaller is used for every rounded corner:
    // a 100 by 40 rectangle with radii 30 by 30 gives radius 20. A radius of zero or less gives a
    // plain rectangle.
    double rx = std::clamp(radii.width, 0.0, std::abs(r.width()) / 2);
    double ry = std::clamp(radii.height, 0.0, std::abs(r.height()) / 2);
    double radius = std::min(rx, ry);
    if (radius <= 0) return rect(r);
    // A corner not in the mask gets radius 0, so its line runs straight to the corner point and no
    // arc is added.
    auto cornerRadius = [&](uint8_t corner) { return (corners & corner) ? radius : 0.0; };
    BezierPath path;
    double tl = cornerRadius(topLeft), tr = cornerRadius(topRight);
    double br = cornerRadius(bottomRight), bl = cornerRadius(bottomLeft);
    path.moveTo({r.minX() + tl, r.minY()});
    path.lineTo({r.maxX() - tr, r.minY()});
    // Each arc starts where the preceding line ends and turns a quarter by increasing angle, so
    // line and arc join end to end.
    if (tr > 0) path.addArc({r.maxX() - tr, r.minY() + tr}, tr, -M_PI / 2, 0, true);
    path.lineTo({r.maxX(), r.maxY() - br});
    if (br > 0) path.addArc({r.maxX() - br, r.maxY() - br}, br, 0, M_PI / 2, true);
    path.lineTo({r.minX() + bl, r.maxY()});
    if (bl > 0) path.addArc({r.minX() + bl, r.maxY() - bl}, bl, M_PI / 2, M_PI, true);
    path.lineTo({r.minX(), r.minY() + tl});
    if (tl > 0) path.addArc({r.minX() + tl, r.minY() + tl}, tl, M_PI, 3 * M_PI / 2, true);
    path.closePath();
    return path;
}

BezierPath BezierPath::oval(const Rect& r) {
    // Four cubic quadrants; kappa places the control points of a circle's quarter.
    constexpr double kappa = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    BezierPath path;
    // Starts at the right-hand middle and runs through bottom, left and top (y grows downward)
    // back to the start.
    path.moveTo({cx + rx, cy});
    // curveTo takes the end point first and the two control points after it; addTo reorders them
    // for cairo.
    path.curveTo({cx, cy + ry}, {cx + rx, cy + kappa * ry}, {cx + kappa * rx, cy + ry});
    path.curveTo({cx - rx, cy}, {cx - kappa * rx, cy + ry}, {cx - rx, cy + kappa * ry});
    path.curveTo({cx, cy - ry}, {cx - rx, cy - kappa * ry}, {cx - kappa * rx, cy - ry});
    path.curveTo({cx + rx, cy}, {cx + kappa * rx, cy - ry}, {cx + rx, cy - kappa * ry});
    path.closePath();
    return path;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    BezierPath path;
    path.addArc(center, radius, startAngle, endAngle, clockwise);
    return path;
}

void BezierPath::moveTo(Point p) {
    elements_.push_back({Kind::move, p, {}, {}});
}
void BezierPath::lineTo(Point p) {
    elements_.push_back({Kind::line, p, {}, {}});
}
void BezierPath::curveTo(Point end, Point control1, Point control2) {
    elements_.push_back({Kind::curve, end, control1, control2});
}
void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    elements_.push_back({Kind::arc, center, {}, {}, radius, startAngle, endAngle, clockwise});
}
void BezierPath::closePath() {
    elements_.push_back({Kind::close, {}, {}, {}});
}
void BezierPath::append(const BezierPath& other) {
    // Only the elements are copied; this path keeps its own fill rule.
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void BezierPath::addTo(cairo_t* cr) const {
    for (const Element& e : elements_) {
        switch (e.kind) {
            case Kind::move: cairo_move_to(cr, e.p.x, e.p.y); break;
            case Kind::line: cairo_line_to(cr, e.p.x, e.p.y); break;
            case Kind::curve: cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y); break;
            case Kind::arc:
                // Clockwise means increasing angles, which cairo_arc draws; otherwise
                // cairo_arc_negative draws decreasing ones.
                if (e.clockwise) {
                    cairo_arc(cr, e.p.x, e.p.y, e.radius, e.start, e.end);
                } else {
                    cairo_arc_negative(cr, e.p.x, e.p.y, e.radius, e.start, e.end);
                }
                break;
            case Kind::close: cairo_close_path(cr); break;
        }
    }
}

bool BezierPath::contains(Point p) const {
    auto cr = scratchContext();
    addTo(cr.get());
    // cairo_in_fill reads the fill rule, so it is set first; the scratch context has no transform,
    // so p is tested in path coordinates.
    cairo_set_fill_rule(cr.get(), usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    return cairo_in_fill(cr.get(), p.x, p.y) != 0;
}

Rect BezierPath::bounds() const {
    // An empty path returns a zero rectangle without building a context.
    if (elements_.empty()) return {};
    auto cr = scratchContext();
    addTo(cr.get());
    double x1, y1, x2, y2;
    cairo_path_extents(cr.get(), &x1, &y1, &x2, &y2);
    // Turns cairo's two corners into origin and size: extents (10, 20) to (50, 60) give {10, 20,
    // 40, 40}.
    return {x1, y1, x2 - x1, y2 - y1};
}

}  // namespace kavri::platform
