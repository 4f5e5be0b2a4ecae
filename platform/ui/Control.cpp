/*
 * Keeps the enabled, selected and highlighted flags, mirrors the first two into accessibility
 * traits and redraws on each change; state() packs them into ControlState bits. Actions sit in a
 * list of identity, action and event mask, and handleTap drives highlighting and sendActions in
 * touch order.
 */
#include "platform/ui/Control.hpp"

#include <algorithm>

namespace kavri::platform {

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setAccessibilityTrait(traitNotEnabled, !enabled);
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setAccessibilityTrait(traitSelected, selected);
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

uint8_t Control::state() const {
    uint8_t s = stateNormal;
    if (highlighted_) s |= stateHighlighted;
    if (!enabled_) s |= stateDisabled;
    if (selected_) s |= stateSelected;
    return s;
}

void Control::addTarget(const void* target, Action action, uint32_t events) {
    if (!action || events == 0) return;
    targets_.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, uint32_t events) {
    for (auto& t : targets_) {
        // A null target clears the bits on every entry; entries left with no events are dropped
        // below.
        if (!target || t.target == target) t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActions(uint32_t events) {
    auto self = shared_from_this();  // an action may remove the control from its screen
    auto targets = targets_;         // or change the targets
    for (auto& t : targets) {
        if (t.events & events) t.action(*this);
    }
}

void Control::handleTap(bool inside) {
    if (!enabled_) return;
    auto self = shared_from_this();
    setHighlighted(true);
    sendActions(touchDown);
    setHighlighted(false);
    // Both bits go in one call, so an action registered for either or both of them runs once.
    sendActions(inside ? (touchUpInside | primaryActionTriggered) : touchUpOutside);
}

void Control::handleTapAt(Point) {
    handleTap(true);
}

}  // namespace kavri::platform
