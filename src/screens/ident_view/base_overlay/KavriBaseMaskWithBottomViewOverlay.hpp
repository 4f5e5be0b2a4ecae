#pragma once

#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/base_overlay/KavriBaseMaskOverlay.hpp"
#include "screens/ident_view/base_view/KavriBaseView.hpp"

namespace kavri {

/// A mask overlay with a bottom card of class `Bottom` pinned to the bottom of the screen; each
/// createView() makes a new card.
template <typename Mask, typename Bottom>
class KavriBaseMaskWithBottomViewOverlay : public KavriBaseMaskOverlay<Mask> {
public:
    std::shared_ptr<Bottom> bottomView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        auto root = KavriBaseMaskOverlay<Mask>::createView(frame);
        if (!root) return root;
        bottomView = KavriBaseView::make<Bottom>();
        BottomCardLayout::addCard(*root, bottomView);
        return root;
    }
};

}  // namespace kavri
