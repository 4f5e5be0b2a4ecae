#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// A black mask at half opacity over everything but a rounded card-shaped hole (15 points from
/// the sides, a third of the view's height high, its top 30 points above the upper third line).
class KavriCardMaskOverlay : public KavriOverlayView {
public:
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// The hole in a view of `bounds`.
    static platform::Rect holeRect(const platform::Rect& bounds);
};

}  // namespace kavri
