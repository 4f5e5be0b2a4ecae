#pragma once

#include "screens/ident_view/base_overlay/KavriBaseMaskOverlay.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"

namespace kavri {

/// A card overlay without a bottom card: the shared card layout, with lit corners in the theme's
/// tracking colour.
class KavriBaseCardViewOverlay : public KavriBaseMaskOverlay<KavriTransparentCardView> {
public:
    /// The layout every card overlay shares.
    static constexpr const char* cardLayoutName = "KavriBaseCardViewOverlay";
    /// Registers the shared card layout (once).
    static void registerCardLayout();

    std::shared_ptr<KavriTransparentCardView> cardView() const;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    std::optional<std::string> getXibFile(const std::type_info* = nullptr) const override { return cardLayoutName; }
};

}  // namespace kavri
