#pragma once

#include <functional>
#include <string>

#include "platform/ui/ViewController.hpp"

namespace kavri::host {

/// What a request to close the host's desktop window does. While the framework's screens are up
/// (a screen other than the host's own `home` is in front), it takes the road of the front
/// screen's close control: a click on it, as a person's (the abort popup with that screen's
/// flag). A screen in front that shows no close control (a popup, the progress or the result)
/// keeps the window, and `say` tells why. With none of the framework's screens up, `endHost`
/// runs. Main queue only.
void takeWindowCloseRoad(const platform::ViewController& home, const std::function<void()>& endHost,
                         const std::function<void(const std::string&)>& say);

}  // namespace kavri::host
