/*
 * Checks that a CaptureDevice passes torch and focus changes on to its CameraControls, and when
 * device inputs fail, using scripted controls and frame sources. A change is made between
 * lockForConfiguration, which returns nothing when the lock is taken, and unlockForConfiguration.
 * The list of available devices is shared across the process, so the fixture restores the default
 * devices after each test.
 */
#include "platform/camera/CaptureDevice.hpp"

#include <gtest/gtest.h>

namespace kavri::platform {
namespace {

// Records each torch and focus call in the order made and answers every one with accepts, so a
// test can make the camera refuse a change.
struct ScriptedControls : CameraControls {
    bool autoFocus = false;
    bool accepts = true;
    std::vector<std::string> calls;
    bool hasAutoFocus() const override { return autoFocus; }
    bool setTorch(bool on) override {
        calls.push_back(on ? "torch on" : "torch off");
        return accepts;
    }
    bool setAutoFocus(bool on) override {
        calls.push_back(on ? "auto focus on" : "auto focus off");
        return accepts;
    }
};

// Renders black frames of the requested size; open returns openError as the test set it, and
// deniesAccess reports denies.
struct ScriptedSource : FrameSource {
    bool denies = false;
    std::optional<CaptureError> openError;
    cv::Mat renderFrame(uint64_t, cv::Size size) override { return cv::Mat(size, CV_8UC3, cv::Scalar::all(0)); }
    std::optional<CaptureError> open() override { return openError; }
    bool deniesAccess() const override { return denies; }
};

class CaptureDeviceTest : public ::testing::Test {
protected:
    // setAvailableDevices changes a list that every test sees, so restoring the defaults keeps one
    // test's devices out of the next.
    void TearDown() override { CaptureDevice::setAvailableDevices(CaptureDevice::defaultDevices()); }
};

TEST_F(CaptureDeviceTest, ACameraWithoutAutoFocusKeepsItsFocusLocked) {
    auto controls = std::make_shared<ScriptedControls>();
    // Neither the constructor flag nor the controls offer auto focus, so the device starts locked,
    // refuses continuous auto focus and never calls the controls.
    CaptureDevice device("live.back", CaptureDevicePosition::back, {1280, 720}, nullptr, false, controls);
    EXPECT_EQ(device.focusMode(), FocusMode::locked);
    EXPECT_FALSE(device.isFocusModeSupported(FocusMode::continuousAutoFocus));
    ASSERT_FALSE(device.lockForConfiguration());
    device.setFocusMode(FocusMode::continuousAutoFocus);
    device.unlockForConfiguration();
    EXPECT_EQ(device.focusMode(), FocusMode::locked);
    EXPECT_TRUE(controls->calls.empty());
}

TEST_F(CaptureDeviceTest, TorchAndFocusChangesReachTheCameraAndStickOnlyWhenItAccepts) {
    auto controls = std::make_shared<ScriptedControls>();
    controls->autoFocus = true;
    CaptureDevice device("live.back", CaptureDevicePosition::back, {1280, 720}, nullptr, true, controls);
    ASSERT_FALSE(device.lockForConfiguration());
    device.setFocusMode(FocusMode::continuousAutoFocus);
    device.setTorchMode(TorchMode::on);
    EXPECT_EQ(device.focusMode(), FocusMode::continuousAutoFocus);
    EXPECT_EQ(device.torchMode(), TorchMode::on);
    // From here the controls refuse: the two calls below still reach them, as the recorded list
    // shows, but the device keeps the modes it had.
    controls->accepts = false;
    device.setFocusMode(FocusMode::locked);
    device.setTorchMode(TorchMode::off);
    EXPECT_EQ(device.focusMode(), FocusMode::continuousAutoFocus);
    EXPECT_EQ(device.torchMode(), TorchMode::on);
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"auto focus on", "torch on", "auto focus off", "torch off"}));
}

TEST_F(CaptureDeviceTest, ACameraThatRefusesTheUserIsADeniedPermission) {
    auto source = std::make_shared<ScriptedSource>();
    // Authorization follows the source: it is authorized until deniesAccess returns true, then
    // denied, and making an input fails with kApplicationIsNotAuthorized.
    CaptureDevice::setAvailableDevices(CaptureDevice::bothPositions("camera", {1280, 720}, source, false, nullptr));
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), AuthorizationStatus::authorized);
    source->denies = true;
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), AuthorizationStatus::denied);
    std::optional<CaptureError> error;
    EXPECT_FALSE(CaptureDeviceInput::make(CaptureDevice::availableDevices().front(), error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CaptureError::kApplicationIsNotAuthorized);
}

TEST_F(CaptureDeviceTest, AnInputIsNotMadeWhenItsSourceCannotOpen) {
    auto source = std::make_shared<ScriptedSource>();
    source->openError = CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable, "busy"};
    auto device =
        std::make_shared<CaptureDevice>("back", CaptureDevicePosition::back, VideoDimensions{1280, 720}, source, false);
    std::optional<CaptureError> error;
    // make returns no input and hands back the error open gave, unchanged.
    EXPECT_FALSE(CaptureDeviceInput::make(device, error));
    EXPECT_EQ(error, source->openError);
    source->openError.reset();
    // Once open succeeds, make returns an input and clears the error left by the failed call.
    EXPECT_TRUE(CaptureDeviceInput::make(device, error));
    EXPECT_FALSE(error);
}

}  // namespace
}  // namespace kavri::platform
