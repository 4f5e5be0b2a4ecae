#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The close button: a cross (or the configured close animation) that opens the abort popup
/// without the server-side cancel call. It neither closes itself nor changes any state.
class KavriAbortOverlay : public KavriOverlayView {
public:
    /// Outlet of the layout: the cross.
    std::weak_ptr<platform::ImageView> iconImage;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Action of the static cross.
    void onCloseClick();
    /// Action of the animated close button.
    void onTappedLottieCloseButton();

    /// The animated close button of the last showing, if the close animation is configured.
    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieButton; }

private:
    bool isUsingLottieCloseButton = false;
    std::shared_ptr<KavriLottieButton> lottieButton;
};

}  // namespace kavri
