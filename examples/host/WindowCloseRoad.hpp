#pragma once

#include <functional>
#include <string>

#include "platform/ui/ViewController.hpp"

namespace kavri::host {

/// What came of a request to close the host's desktop window.
struct CloseRoadAnswer {
    enum class Outcome {
        /// The close road was taken, or the host ends.
        taken,
        /// The window stays, for `reason`.
        refused,
        /// The way out of the screen in front is still moving into place and takes no click yet:
        /// ask again once it stands still.
        screenMoving,
    };
    Outcome outcome = Outcome::taken;
    std::string reason;
};

/// What a request to close the host's desktop window does. While the framework's screens are up
/// (a screen other than the host's own `home` is in front), it takes the road of the front
/// screen's close control: a click on it, as a person's (the abort popup with that screen's
/// flag). A screen that ends the session with a single button and no close control (the finish
/// screen's finish button, the failure screen's OK) gets a click on that button. On the reason
/// page of the cancel's reason popup, where the cancel is confirmed and the popup's own close
/// would let the identification go on, a click on its submit and then on the thank-you page's
/// finish button hands over the chosen reason (or none) and ends the session; where a reason
/// must be chosen (or typed) and is not, the close is refused with that reason. While that
/// control still slides in with its screen (or a running animation moves it), nothing is clicked
/// and nothing said: the answer tells the caller to ask again. A popup in front, or a screen with
/// neither, keeps the window: the refusal's reason comes back, and `say` tells it at once. With
/// none of the framework's screens up, `endHost` runs. Main queue only.
CloseRoadAnswer takeWindowCloseRoad(const platform::ViewController& home, const std::function<void()>& endHost,
                                    const std::function<void(const std::string&)>& say);

}  // namespace kavri::host
