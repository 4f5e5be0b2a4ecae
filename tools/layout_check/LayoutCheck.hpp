#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {
class View;
class Window;
}  // namespace kavri::platform

namespace kavri::layout_check {

/// One thing a person would see wrong on a screen. Rectangles are in the root's coordinates
/// (points), except `needed` of a clipped text, which is the size the text takes.
struct LayoutFault {
    enum class Kind {
        /// A control lies partly outside an ancestor's bounds: that part shows over whatever is
        /// around the ancestor, and taps there do not reach the control.
        outsideContainer,
        /// A control or a text lies partly under the status bar, the notch or the home indicator.
        outsideSafeArea,
        /// A label's text needs more room than its frame: it is cut off or truncated.
        textClipped,
    };
    Kind kind;
    /// From the root down, each view as its type, its index among its siblings and its
    /// accessibility identifier: "Window > View[0] > Button[2]#close".
    std::string viewPath;
    platform::Rect frame;
    /// The container's or the safe area's rectangle, or the text's size for a clipped text.
    platform::Rect limit;
    /// The label's text, for a clipped text.
    std::string text;

    std::string describe() const;
};

/// Checks a laid-out view tree as a person sees it. Looked at are the views a person can see:
/// shown and not transparent, with some part inside the root and inside every ancestor that clips
/// its content (a row scrolled away is not seen). Of those:
/// - every control lies within the bounds of each of its ancestors up to the nearest scroll view,
///   whose whole content counts as its bounds;
/// - every control and label lies within `safeArea`, unless it sits in content that scrolls;
/// - every label's text, as the platform's text layout measures it without a line limit, fits
///   its bounds and its line limit.
/// Half a point of slack allows for rounding. The tree is laid out first if it asked for that.
std::vector<LayoutFault> checkLayout(platform::View& root, const platform::Rect& safeArea);
/// The window's tree against the window's safe area.
std::vector<LayoutFault> checkLayout(platform::Window& window);

}  // namespace kavri::layout_check
