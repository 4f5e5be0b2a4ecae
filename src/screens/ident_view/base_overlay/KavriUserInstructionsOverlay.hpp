#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// An earlier instruction screen: one text in the middle of a dark panel. Kept for hosts of the
/// older screens; the state-to-overlay table does not show it.
class KavriUserInstructionsOverlay : public KavriOverlayView {
public:
    explicit KavriUserInstructionsOverlay(std::string withText);

    // Outlets of the layout.
    std::weak_ptr<platform::View> centerView;
    std::weak_ptr<platform::Label> centerText;

    const std::string text;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
