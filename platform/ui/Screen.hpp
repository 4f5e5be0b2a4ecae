#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

/// The size, scale and safe-area insets of one phone model's screen.
struct DeviceProfile {
    std::string name;
    Size size;
    double scale = 2;
    EdgeInsets safeAreaInsets;

    static DeviceProfile small();      // 320 × 568
    static DeviceProfile medium();     // 375 × 667
    static DeviceProfile tall();       // 375 × 812, with a notch and a home indicator
    static DeviceProfile tallLarge();  // 414 × 896, with a notch and a home indicator
    static std::vector<DeviceProfile> all();
};

/// The screen the framework lays itself out for. Tests and the demo choose a profile; the
/// default is the 375 × 812 one. Main thread only.
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, profile_.size.width, profile_.size.height}; }
    double scale() const { return profile_.scale; }
    const DeviceProfile& profile() const { return profile_; }
    void setProfile(DeviceProfile profile) { profile_ = std::move(profile); }

private:
    DeviceProfile profile_ = DeviceProfile::tall();
};

}  // namespace kavri::platform
