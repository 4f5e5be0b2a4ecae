#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.hpp"
#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/KavriBaseView.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"

namespace kavri {

class KavriImage;

/// What the screens of the user-taken selfie share, whatever their bottom card: one layout (a
/// full-screen mask with the face oval), the check mark of the success screen, and the taken
/// picture laid behind the mask where the live front camera picture lies. Main queue only.
class KavriSelfieManualOverlay : public KavriOverlayView {
public:
    /// The full-screen mask with the oval cut-out, from the layout.
    std::weak_ptr<KavriTransparentFaceMaskView> selfieFaceMaskView;

    /// Every selfie screen loads the one layout "KavriSelfieBaseManualOverlayView".
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    /// Whether the screen shows the base's check mark once built.
    virtual bool shouldShowCheckedMark() const { return false; }
    /// Puts `image` (none leaves the view empty), mirrored as the front camera shows the user,
    /// behind everything else of the root view: as wide as the root view plus the camera
    /// preview's overhang on either side and as high as the root view, centred on it.
    std::shared_ptr<platform::ImageView> addPreviewImage(std::shared_ptr<platform::Image> image);

    /// The picture a screen shows for a still of the face-comparison step.
    static std::shared_ptr<platform::Image> imageOf(const std::shared_ptr<KavriImage>& still);

protected:
    /// Loads the layout for `frame` (flexible size), adds `card` as the bottom card and shows
    /// the check mark when the screen asks for it; none when the layout is missing.
    std::shared_ptr<platform::View> createSelfieView(const platform::Rect& frame,
                                                     const std::shared_ptr<platform::View>& card);
};

/// The base of the four selfie screens, with a bottom card of class `Card` made anew by every
/// createView().
template <typename Card>
class KavriSelfieBaseManualOverlayView : public KavriSelfieManualOverlay {
public:
    std::shared_ptr<Card> selfieBottomView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        selfieBottomView = KavriBaseView::make<Card>();
        return createSelfieView(frame, selfieBottomView);
    }
};

}  // namespace kavri
