#pragma once

#include <memory>

#include "screens/components/AnimatedImage.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The first screen of the identification view, shown until the first step's overlay replaces
/// it: a loading indicator in the middle.
class KavriProgressOverlay : public KavriOverlayView {
public:
    /// Outlet of the layout: the image view that becomes the loading indicator.
    std::weak_ptr<AnimatedImage> imageProgress;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
