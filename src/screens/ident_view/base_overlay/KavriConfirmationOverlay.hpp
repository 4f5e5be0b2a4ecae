#pragma once

#include <memory>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// A check-mark screen: the configured check-mark animation over the layout's image, or the
/// image alone. It has no behaviour beyond showing.
class KavriConfirmationOverlay : public KavriOverlayView {
public:
    /// Outlet of the layout: the check mark.
    std::weak_ptr<platform::ImageView> checkMarkView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;

    /// The animation view laid over the check mark in the last showing, if any.
    const std::shared_ptr<platform::AnimationView>& checkMarkAnimation() const { return animation; }

private:
    std::shared_ptr<platform::AnimationView> animation;
};

}  // namespace kavri
