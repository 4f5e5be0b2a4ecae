#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri::test {

/// A camera that records, in order, what the step services ask of it ("switchMode",
/// "forceFocusCheck", "switchToRearCamera", "torchOn", ...) and otherwise does nothing. With
/// `timed` set each entry also carries the clock time of the call in ms since `origin`
/// ("freeze@100").
class FakeCaptureService final : public KavriCaptureServiceProtocol {
public:
    std::vector<std::string> calls;
    bool timed = false;
    platform::TimePoint origin = platform::currentClock().now();
    bool torch = false;

    void receive(const std::shared_ptr<KavriImage>&) override {}
    ImageResolutionMode currentImageResolutionMode() override { return ImageResolutionMode::video; }
    void switchMode(ImageResolutionMode) override { record("switchMode"); }
    void start(const PreviewView&) override { record("start"); }
    KavriCameraDimensions currentCameraDimensions() override { return {1920, 1080}; }
    void ignoreFocusCheck() override { record("ignoreFocusCheck"); }
    void forceFocusCheck() override { record("forceFocusCheck"); }
    void freeze() override { record("freeze"); }
    void unfreeze() override { record("unfreeze"); }
    void switchToFrontCamera() override { record("switchToFrontCamera"); }
    void switchToRearCamera() override { record("switchToRearCamera"); }
    void stop() override { record("stop"); }
    bool isFlashlightActive() override { return torch; }
    void setFlashlight(bool active) override {
        torch = active;
        record(active ? "torchOn" : "torchOff");
    }
    float cameraAngle() override { return 0; }
    void captureCurrentFrame() override { record("captureCurrentFrame"); }

private:
    void record(const std::string& call) {
        if (!timed) {
            calls.push_back(call);
            return;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(platform::currentClock().now() - origin);
        calls.push_back(call + "@" + std::to_string(ms.count()));
    }
};

}  // namespace kavri::test
