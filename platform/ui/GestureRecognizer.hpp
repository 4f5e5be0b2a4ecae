#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class View;

enum class GestureRecognizerState { possible, began, changed, ended, cancelled, failed };

/// Base of the gesture recognisers: attached to one view, enabled or not, with actions that
/// run when the gesture is recognised.
class GestureRecognizer {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled = true;
    /// When on, a recognised gesture keeps the touch from the controls underneath.
    bool cancelsTouchesInView = true;
    GestureRecognizerState state() const { return state_; }
    /// Where the gesture happened, in `view`'s coordinates (the recogniser's view when null).
    Point location(const View* inView) const;

    /// Called by View::addGestureRecognizer.
    void attach(std::weak_ptr<View> view) { view_ = std::move(view); }

protected:
    /// Runs the actions for a gesture recognised at `point` (window coordinates).
    void recognize(Point windowPoint);

private:
    std::weak_ptr<View> view_;
    std::vector<Action> actions_;
    GestureRecognizerState state_ = GestureRecognizerState::possible;
    Point windowLocation_;
};

/// Recognises a tap of one finger (numberOfTapsRequired taps, 1 by default).
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;

    /// A tap sequence at `windowPoint`: recognised when `taps` reaches numberOfTapsRequired and the
    /// recogniser is enabled. Returns whether it was recognised.
    bool handleTaps(Point windowPoint, int taps);
};

}  // namespace kavri::platform
