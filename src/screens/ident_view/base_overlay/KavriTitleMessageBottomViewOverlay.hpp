#pragma once

#include "screens/ident_view/base_overlay/KavriTitledBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"

namespace kavri {

/// The text card at the bottom of the reading screens.
class KavriTitleMessageBottomViewOverlay : public KavriTitledBottomViewOverlay<KavriTitleMessageBottomView> {
public:
    KavriTitleMessageBottomViewOverlay(std::string title, std::string message)
        : KavriTitledBottomViewOverlay(std::move(title), std::move(message)) {}
};

}  // namespace kavri
