#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// Operations the screens use on any view. Main queue only.
struct UIViewExtension {
    /// Fills the view with the layout named after its class (the class name without its
    /// namespace), instantiated with the view as owner and pinned to all four edges.
    static void setupFromXibFile(platform::View& view);
    /// The first top-level view of that layout; none when there is no such layout.
    static std::shared_ptr<platform::View> loadFromNibFile(platform::View& view);
    /// The layout name of a view: its class name without its namespace.
    static std::string layoutName(const platform::View& view);

    /// Clips the view to its current bounds with only `corners` (platform::RectCorner bits)
    /// rounded. The mask does not follow later size changes.
    static void roundCorners(platform::View& view, uint8_t corners, double radius);

    /// Lays an animation view (`reUsedView`, or a new one) exactly over the placeholder, loads
    /// the source into it and plays it; the view is returned at once, the animation may come
    /// later. A placeholder gone before the animation arrives leaves the view without one.
    static std::shared_ptr<platform::AnimationView> showNewLottieViewAt(
        const std::shared_ptr<platform::View>& view, const std::string& fileOrUrl, bool isLoop,
        const std::optional<platform::Color>& filterColor, std::shared_ptr<platform::AnimationView> reUsedView);
};

}  // namespace kavri
