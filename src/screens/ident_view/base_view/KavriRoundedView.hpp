#pragma once

#include "screens/ident_view/base_view/KavriBaseView.hpp"

namespace kavri {

/// The dark, semi-transparent rounded card look shared by the cards laid over the camera
/// picture: the content on near-black at alpha 0.8, corners of 8 points, clipped. The values are
/// fixed, not theme colours.
class KavriRoundedView : public KavriBaseView {
public:
    using KavriBaseView::KavriBaseView;

    static constexpr double backgroundGray = 30.0 / 255;
    static constexpr double backgroundAlpha = 0.8;
    static constexpr double cornerRadius = 8;

    void initCommon() override;
};

/// A plain view that keeps its top corners rounded (6 points) whenever it is laid out.
class KavriTopRoundedView : public platform::View {
public:
    using platform::View::View;

    static constexpr double cornerRadius = 6;

    void layoutSubviews() override;
};

}  // namespace kavri
