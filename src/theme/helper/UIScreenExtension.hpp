#pragma once

namespace kavri {

/// Sorts the device by the main screen's height in points, truncated to an integer: small
/// below 569, medium from 569 to 667, large from 668. Evaluated afresh at every call.
struct UIScreenExtension {
    static bool isSmallPhoneScreen();
    static bool isMediumPhoneScreen();
};

}  // namespace kavri
