#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/View.hpp"

namespace kavri::nib_layout {

/// Adds `child` to `parent` for placement by constraints and returns it, so that a layout
/// builder reads top-down like the layout it describes.
template <typename V>
std::shared_ptr<V> place(platform::View& parent, std::shared_ptr<V> child) {
    child->translatesAutoresizingMaskIntoConstraints = false;
    parent.addSubview(child);
    return child;
}

/// Pins `child`'s four edges to `parent`'s, `inset` points inside.
inline void pinEdges(platform::View& child, platform::View& parent, double inset = 0) {
    platform::LayoutConstraint::activate({child.topAnchor().constraint(parent.topAnchor(), inset),
                                          child.leadingAnchor().constraint(parent.leadingAnchor(), inset),
                                          child.trailingAnchor().constraint(parent.trailingAnchor(), -inset),
                                          child.bottomAnchor().constraint(parent.bottomAnchor(), -inset)});
}

/// Pins `child`'s leading and trailing edges `inset` points inside `parent`'s.
inline void pinSides(platform::View& child, platform::View& parent, double inset) {
    platform::LayoutConstraint::activate({child.leadingAnchor().constraint(parent.leadingAnchor(), inset),
                                          child.trailingAnchor().constraint(parent.trailingAnchor(), -inset)});
}

}  // namespace kavri::nib_layout
