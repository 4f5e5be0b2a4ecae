#pragma once

#include "screens/ident_view/base_view/KavriRoundedView.hpp"

namespace kavri {

/// The rounded card of a bottom panel: its content is at least minHeight() points high, and the
/// optional square (icon, animated button) or full-width bar (button) it adds below its texts
/// has the sizes below.
class KavriRoundedBottomView : public KavriRoundedView {
public:
    using KavriRoundedView::KavriRoundedView;

    static constexpr double SUBVIEW_BOTTOM_SQUARE_SIZE = 70.0;
    static constexpr double SUBVIEW_BOTTOM_HEIGHT = 50.0;

    /// 0 on a small screen (no minimum), otherwise 190 points.
    virtual int minHeight() const;

    void initCommon() override;
};

}  // namespace kavri
