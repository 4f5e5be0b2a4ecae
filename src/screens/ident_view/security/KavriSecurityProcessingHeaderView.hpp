#pragma once

#include <memory>

#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedView.hpp"

namespace kavri {

/// The dark rounded header laid over the card while the security-feature frames are analysed:
/// one centred title in the Message colour, smaller on a small screen. Make it with
/// KavriBaseView::make<KavriSecurityProcessingHeaderView>(). Main queue only.
class KavriSecurityProcessingHeaderView : public KavriRoundedView {
public:
    using KavriRoundedView::KavriRoundedView;

    static constexpr double SMALL_SCREEN_FONT_SIZE = 18;
    static constexpr double FONT_SIZE = 22;

    /// Outlet of the layout.
    std::weak_ptr<platform::Label> titleView;

    void initCommon() override;
};

}  // namespace kavri
