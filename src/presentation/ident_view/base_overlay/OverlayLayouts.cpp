/*
 * Shared building blocks for overlay layouts: a clear root view that resizes with its superview,
 * loading an overlay's layout into a frame, and attaching tap actions to views.
 */
#include "presentation/ident_view/base_overlay/OverlayLayouts.hpp"

#include "platform/ui/GestureRecognizer.hpp"
#include "presentation/components/UIPassthroughView.hpp"
#include "presentation/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

std::shared_ptr<platform::View> OverlayLayouts::makeRoot() {
    // A pass-through root lets touches that no subview takes reach the views below.
    auto root = std::make_shared<UIPassthroughView>();
    root->setBackgroundColor(platform::Color::clear());
    root->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    return root;
}

std::shared_ptr<platform::View> OverlayLayouts::loadRoot(KavriOverlayView& overlay, const platform::Rect& frame) {
    // Loading builds the overlay's view and, through the registered builder, fills its outlets.
    overlay.setupFromXibFile();
    if (!overlay.view) return nullptr;
    overlay.view->setFrame(frame);
    overlay.view->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    return overlay.view;
}

void OverlayLayouts::onTap(platform::View& view, std::function<void()> action) {
    view.isUserInteractionEnabled = true;
    // The recognizer holds the moved action. The view was made interactive just above, because a
    // view without interaction gets no taps.
    view.addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [action = std::move(action)](platform::GestureRecognizer&) { action(); }));
}

}  // namespace kavri
