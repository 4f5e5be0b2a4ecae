#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.hpp"

namespace kavri {

class KavriOverlayView;

/// Small helpers the overlay layouts share.
struct OverlayLayouts {
    /// The root view of a full-screen layout: clear, following its superview's size.
    static std::shared_ptr<platform::View> makeRoot();
    /// Loads the overlay's layout, gives the root view `frame` and flexible size, and returns it
    /// (none when the layout is unknown).
    static std::shared_ptr<platform::View> loadRoot(KavriOverlayView& overlay, const platform::Rect& frame);
    /// A tap on `view` runs `action`; `view` becomes interactive.
    static void onTap(platform::View& view, std::function<void()> action);
};

}  // namespace kavri
