/*
 * Builds a root view dimmed by a half-opaque black shape layer whose path is the full bounds plus
 * a rounded hole, so only the card area stays clear.
 */
#include "screens/ident_view/document_frames/KavriCardMaskOverlay.hpp"

#include "platform/ui/ShapeLayer.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"

namespace kavri {

namespace {

constexpr double sideInset = 15;
constexpr double holeCornerRadius = 30;

}  // namespace

platform::Rect KavriCardMaskOverlay::holeRect(const platform::Rect& bounds) {
    const double height = bounds.height() / 3;
    // Example: bounds 375 by 900 give height 300 and a hole at (15, 270) sized 345 by 300, so the
    // hole's top sits 30 points above y = 300.
    return {sideInset, height - 30, bounds.width() - 2 * sideInset, height};
}

std::shared_ptr<platform::View> KavriCardMaskOverlay::createView(const platform::Rect& frame) {
    view = OverlayLayouts::makeRoot();
    view->setFrame(frame);
    auto path = platform::BezierPath::roundedRect(view->bounds(), 0);
    path.append(platform::BezierPath::roundedRect(holeRect(view->bounds()), holeCornerRadius));
    auto mask = std::make_shared<platform::ShapeLayer>();
    mask->path = path;
    // With even-odd filling, the hole lies inside the outer rectangle, so that area is covered
    // twice and stays unfilled.
    mask->evenOddFillRule = true;
    mask->fillColor = platform::Color::black();
    mask->opacity = 0.5;
    view->layer()->addSublayer(mask);
    return view;
}

}  // namespace kavri
