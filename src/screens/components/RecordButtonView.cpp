/*
 * Draws the record button once, at construction, as two shape layers centred on half the view's
 * width: a white filled disc and a white 2-point ring around it.
 */
#include "screens/components/RecordButtonView.hpp"

#include <cmath>
#include <numbers>

#include "platform/ui/ShapeLayer.hpp"

namespace kavri {

RecordButtonView::RecordButtonView(const platform::Rect& frame) : platform::View(frame) {
    configure();
}

void RecordButtonView::configure() {
    // Both centre coordinates use this half width, so the height is never read; e.g. width 61
    // gives half 30, centre (30, 30), ring radius 30 and disc radius 26.
    const double half = std::trunc(frame().width() / 2);
    if (!std::isfinite(half) || std::fabs(half) >= 9.2e18) return;  // no defined drawing
    const platform::Point center{half, half};
    constexpr double full = 2 * std::numbers::pi;

    auto disc = std::make_shared<platform::ShapeLayer>();
    // The disc is inset 4 points, which leaves a gap between it and the ring's stroke.
    disc->path = platform::BezierPath::arc(center, half - 4, 0, full, true);
    disc->fillColor = platform::Color::whiteColor();
    disc->strokeColor = platform::Color::clear();
    disc->lineWidth = 0;
    layer()->addSublayer(disc);

    auto ring = std::make_shared<platform::ShapeLayer>();
    ring->path = platform::BezierPath::arc(center, half, 0, full, true);
    ring->fillColor = platform::Color::clear();
    ring->strokeColor = platform::Color::whiteColor();
    ring->lineWidth = 2;
    layer()->addSublayer(ring);
}

}  // namespace kavri
