#pragma once

#include <atomic>

namespace kavri::platform {

/// The device's motion-sensor manager. This headless platform has no sensors: the manager can be
/// configured and asked whether it runs, and it never delivers an update.
class MotionManager {
public:
    bool isDeviceMotionAvailable() const { return false; }
    bool isDeviceMotionActive() const { return false; }
    double deviceMotionUpdateInterval() const { return interval_.load(); }
    void setDeviceMotionUpdateInterval(double seconds) { interval_ = seconds; }

private:
    std::atomic<double> interval_{0.01};
};

}  // namespace kavri::platform
