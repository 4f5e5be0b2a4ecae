#pragma once

#include <memory>
#include <type_traits>

#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// An overlay whose only content is one bottom card of class `Card` over a clear root view, so
/// that the camera picture and the other overlays of a composite stay visible above it. Each
/// createView() makes a new root view and a new card.
template <typename Card>
class KavriBaseBottomViewOverlay : public KavriOverlayView {
    static_assert(std::is_base_of_v<KavriRoundedBottomView, Card>);

public:
    /// The card of the last createView(); none before the first.
    std::shared_ptr<Card> bottomView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        auto root = OverlayLayouts::makeRoot();
        root->setFrame(frame);
        view = root;
        bottomView = KavriBaseView::make<Card>();
        BottomCardLayout::addCard(*root, bottomView);
        return root;
    }
};

}  // namespace kavri
