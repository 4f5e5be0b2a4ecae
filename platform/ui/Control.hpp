#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.hpp"

namespace kavri::platform {

enum ControlEvent : uint32_t {
    touchDown = 1 << 0,
    touchUpInside = 1 << 6,
    touchUpOutside = 1 << 7,
    touchCancel = 1 << 8,
    valueChanged = 1 << 12,
    primaryActionTriggered = 1 << 13,
    editingDidBegin = 1 << 16,
    editingChanged = 1 << 17,
    editingDidEnd = 1 << 18,
    editingDidEndOnExit = 1 << 19,
};

enum ControlState : uint8_t {
    stateNormal = 0,
    stateHighlighted = 1,
    stateDisabled = 2,
    stateSelected = 4,
    stateFocused = 8,
};

/// A view that answers touches with actions per event: enabled, selected and highlighted
/// states, and targets (an owner identity and an operation) for touch and value events.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    uint8_t state() const;

    /// `target` only identifies the registration for removeTarget; it is never dereferenced.
    void addTarget(const void* target, Action action, uint32_t events);
    /// Drops `target`'s actions for `events` (a null target: every target's).
    void removeTarget(const void* target, uint32_t events);
    /// Runs the actions registered for any of `events`, in registration order.
    void sendActions(uint32_t events);
    size_t targetCount() const { return targets_.size(); }

    /// A finger down and up inside the control: highlight, touch down, touch up inside (or
    /// outside when `inside` is false). Disabled controls ignore it.
    virtual void handleTap(bool inside = true);
    /// A tap that lifted inside at `point` (bounds coordinates): handleTap, for a control that
    /// does not care where on it the finger was.
    virtual void handleTapAt(Point point);

private:
    struct Target {
        const void* target;
        Action action;
        uint32_t events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace kavri::platform
