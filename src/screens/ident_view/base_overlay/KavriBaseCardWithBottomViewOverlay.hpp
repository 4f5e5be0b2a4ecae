#pragma once

#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseMaskWithBottomViewOverlay.hpp"
#include "screens/ident_view/design_info/CardDesignInfo.hpp"

namespace kavri {

/// A card overlay with a bottom card of class `Bottom`, on the shared card layout. The bottom
/// card is hidden while a server message is on screen ("showNewMessageView" hides it,
/// "hideMessageView" shows it again, on the main queue); the overlay listens from each
/// createView() to its cleanup(), weakly.
template <typename Bottom>
class KavriBaseCardWithBottomViewOverlay : public KavriBaseMaskWithBottomViewOverlay<KavriTransparentCardView, Bottom> {
    using Base = KavriBaseMaskWithBottomViewOverlay<KavriTransparentCardView, Bottom>;

public:
    ~KavriBaseCardWithBottomViewOverlay() override { BottomCardLayout::stopObserving(this); }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        std::weak_ptr<KavriBaseCardWithBottomViewOverlay> weakSelf =
            std::static_pointer_cast<KavriBaseCardWithBottomViewOverlay>(this->shared_from_this());
        BottomCardLayout::observeMessageViews(this, [weakSelf](bool hidden) {
            if (auto self = weakSelf.lock(); self && self->bottomView) self->bottomView->setHidden(hidden);
        });
        KavriBaseCardViewOverlay::registerCardLayout();
        return Base::createView(frame);
    }

    void cleanup() override {
        KavriOverlayView::cleanup();
        BottomCardLayout::stopObserving(this);
    }

    std::optional<std::string> getXibFile(const std::type_info* = nullptr) const override {
        return KavriBaseCardViewOverlay::cardLayoutName;
    }

    /// Where an instruction animation drawn for `designInfo` goes so that its card lies in the
    /// hole (mask view coordinates).
    platform::Rect calculateNewZoomRect(const CardDesignInfo& designInfo) const {
        return designInfo.zoomRect(this->maskRect());
    }
};

}  // namespace kavri
