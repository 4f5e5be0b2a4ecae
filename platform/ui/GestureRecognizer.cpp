#include "platform/ui/GestureRecognizer.hpp"

#include "platform/ui/View.hpp"

namespace kavri::platform {

Point GestureRecognizer::location(const View* inView) const {
    auto own = view_.lock();
    const View* target = inView ? inView : own.get();
    if (!target) return windowLocation_;
    // windowLocation_ is in the root's coordinates: convert from the root down to the target.
    View& root = const_cast<View*>(target)->rootView();
    return root.convertPoint(windowLocation_, target);
}

void GestureRecognizer::recognize(Point windowPoint) {
    windowLocation_ = windowPoint;
    state_ = GestureRecognizerState::ended;
    auto actions = actions_;  // an action may add targets
    for (auto& action : actions) action(*this);
    state_ = GestureRecognizerState::possible;
}

bool TapGestureRecognizer::handleTaps(Point windowPoint, int taps) {
    if (!isEnabled || taps < numberOfTapsRequired) return false;
    recognize(windowPoint);
    return true;
}

}  // namespace kavri::platform
