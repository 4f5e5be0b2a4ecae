#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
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

/// A multi-line, centred label placed in `parent` with `inset` points on either side.
inline std::shared_ptr<platform::Label> centredText(platform::View& parent, double inset) {
    auto label = place(parent, std::make_shared<platform::Label>());
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::center);
    pinSides(*label, parent, inset);
    return label;
}

/// A card's text property: stores `text` in `stored` and shows it in `label`, when the card has
/// one (no text for none).
inline void setText(std::optional<std::string>& stored, std::optional<std::string> text,
                    const std::shared_ptr<platform::Label>& label) {
    stored = std::move(text);
    if (label) label->setText(stored.value_or(""));
}

/// Adds `subView` to `slot`, `height` points high, centred, `padding` points in from each side:
/// how a bottom card takes its full-width button.
inline void centreInSlot(platform::View& slot, const std::shared_ptr<platform::View>& subView, double height,
                         double padding) {
    place(slot, subView);
    platform::LayoutConstraint::activate({subView->heightAnchor().constraint(height),
                                          subView->centerYAnchor().constraint(slot.centerYAnchor()),
                                          subView->centerXAnchor().constraint(slot.centerXAnchor()),
                                          subView->leadingAnchor().constraint(slot.leadingAnchor(), padding)});
}

/// The skeleton of the bottom cards with a title and a message: both at the top, 20 pt in, and a
/// full-width slot at the bottom, 10 pt above the card's edge; spare height opens above the slot.
struct TitleMessageSlot {
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::Label> message;
    std::shared_ptr<platform::View> slot;
};

inline TitleMessageSlot titleMessageSlot(platform::View& content) {
    TitleMessageSlot parts{centredText(content, 20), centredText(content, 20),
                           place(content, std::make_shared<platform::View>())};
    pinSides(*parts.slot, content, 0);
    platform::LayoutConstraint::activate(
        {parts.title->topAnchor().constraint(content.topAnchor(), 20),
         parts.message->topAnchor().constraint(parts.title->bottomAnchor(), 10),
         parts.slot->topAnchor().constraintGreaterThanOrEqual(parts.message->bottomAnchor(), 10),
         parts.slot->bottomAnchor().constraint(content.bottomAnchor(), -10)});
    return parts;
}

}  // namespace kavri::nib_layout
