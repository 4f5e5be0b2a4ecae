#pragma once

#include "screens/ident_view/base_overlay/KavriTitledBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriProgressbarTitleMessageBottomView.hpp"

namespace kavri {

/// The card of the security-feature screen: title and message above a progress bar tinted in
/// the theme's primary colour on every show.
class KavriProgressbarTitleMessageBottomViewOverlay
    : public KavriTitledBottomViewOverlay<KavriProgressbarTitleMessageBottomView> {
public:
    KavriProgressbarTitleMessageBottomViewOverlay(std::string title, std::string message)
        : KavriTitledBottomViewOverlay(std::move(title), std::move(message)) {}

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Moves the card's bar (0 to 1), when there is a card.
    void setProgress(float progress);
};

}  // namespace kavri
