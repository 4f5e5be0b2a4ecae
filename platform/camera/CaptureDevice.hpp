#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CaptureTypes.hpp"
#include "platform/camera/FrameSource.hpp"

namespace kavri::platform {

/// The switches of a real camera behind a device, for what the device cannot keep as state alone:
/// its torch and its automatic focus. Called on the thread that configures the device.
class CameraControls {
public:
    virtual ~CameraControls() = default;
    virtual bool hasAutoFocus() const = 0;
    /// Each returns false when the camera refused the change.
    virtual bool setTorch(bool on) = 0;
    virtual bool setAutoFocus(bool on) = 0;
};

/// One camera of the device: its position, focus, torch and active format, and the frame source
/// that stands for what it sees.
///
/// Tests script a device's state (adjusting focus, torch, a failing configuration lock) through
/// the set... operations. With `controls` the device is a real camera: torch and focus changes
/// reach the camera and take effect only when it accepts them, and a camera without automatic
/// focus keeps its focus locked. State read by the frame path is atomic; the rest is guarded.
class CaptureDevice {
public:
    CaptureDevice(std::string uniqueID, CaptureDevicePosition position, VideoDimensions activeFormat,
                  std::shared_ptr<FrameSource> source, bool hasTorch,
                  std::shared_ptr<CameraControls> controls = nullptr);

    /// A back and a front device in front of one camera: `source` serves both, so a switch of
    /// position changes only which device the session holds (and the preview's mirroring), not
    /// the camera's reader. Unique IDs are `uniqueID` + ".back" and ".front".
    static std::vector<std::shared_ptr<CaptureDevice>> bothPositions(const std::string& uniqueID,
                                                                     VideoDimensions activeFormat,
                                                                     const std::shared_ptr<FrameSource>& source,
                                                                     bool hasTorch,
                                                                     const std::shared_ptr<CameraControls>& controls);

    const std::string& uniqueID() const { return uniqueID_; }
    CaptureDevicePosition position() const { return position_; }
    CaptureDeviceType deviceType() const { return CaptureDeviceType::builtInWideAngleCamera; }
    /// The active format's dimensions, landscape (width the long side).
    VideoDimensions activeFormatDimensions() const { return activeFormat_; }
    std::shared_ptr<FrameSource> frameSource() const;
    void setFrameSource(std::shared_ptr<FrameSource> source);

    /// Configuration changes (focus mode, torch) need the lock; without it they are ignored.
    std::optional<CaptureError> lockForConfiguration();
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;
    /// How often lockForConfiguration() was called.
    int configurationLockCount() const { return lockCount_.load(); }

    FocusMode focusMode() const { return focusMode_.load(); }
    bool isFocusModeSupported(FocusMode mode) const;
    /// Ignored without the configuration lock, for a mode the camera does not support, or when the
    /// camera refuses it.
    void setFocusMode(FocusMode mode);
    bool isAdjustingFocus() const { return adjustingFocus_.load(); }

    bool hasTorch() const { return hasTorch_; }
    TorchMode torchMode() const { return torchMode_.load(); }
    void setTorchMode(TorchMode mode);

    // Scripting, for tests and demos.
    void setAdjustingFocus(bool adjusting) { adjustingFocus_ = adjusting; }
    void setConfigurationLockFails(bool fails) { lockFails_ = fails; }

    /// The devices the discovery finds, in the order it lists them. Replaced by tests; by default
    /// a back camera watching a synthetic document and a front camera watching a synthetic face,
    /// both 1920 × 1080.
    static std::vector<std::shared_ptr<CaptureDevice>> availableDevices();
    static void setAvailableDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
    static std::vector<std::shared_ptr<CaptureDevice>> defaultDevices();

    /// Camera permission of the application, with a scriptable answer to a request. While the
    /// application is authorized, a device whose camera refuses the user (a device node the user
    /// may not open) makes it denied.
    static AuthorizationStatus authorizationStatus(MediaType mediaType);
    static void setAuthorizationStatus(AuthorizationStatus status);
    /// The user's answer to the next access request (granted by default).
    static void setAccessRequestAnswer(bool granted);
    /// Asks the user; `completion` runs on a background thread with the answer, after which the
    /// status is authorized or denied.
    static void requestAccess(MediaType mediaType, std::function<void(bool granted)> completion);
    /// How many access requests were made.
    static int accessRequestCount();

private:
    const std::string uniqueID_;
    const CaptureDevicePosition position_;
    const VideoDimensions activeFormat_;
    const bool hasTorch_;
    const std::shared_ptr<CameraControls> controls_;
    mutable std::mutex mutex_;
    std::shared_ptr<FrameSource> source_;
    bool locked_ = false;
    std::atomic<bool> lockFails_{false};
    std::atomic<int> lockCount_{0};
    std::atomic<FocusMode> focusMode_{FocusMode::autoFocus};
    std::atomic<bool> adjustingFocus_{false};
    std::atomic<TorchMode> torchMode_{TorchMode::off};
};

/// Finds devices of the given types, media type and position (unspecified: any position), in
/// the order the platform lists them.
class CaptureDeviceDiscoverySession {
public:
    CaptureDeviceDiscoverySession(std::vector<CaptureDeviceType> deviceTypes, MediaType mediaType,
                                  CaptureDevicePosition position);
    const std::vector<std::shared_ptr<CaptureDevice>>& devices() const { return devices_; }

private:
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
};

/// A session input fed by one device. Creation fails while camera access is not authorized or
/// when the device's frame source cannot be opened (its error is passed on).
class CaptureDeviceInput {
public:
    static std::shared_ptr<CaptureDeviceInput> make(const std::shared_ptr<CaptureDevice>& device,
                                                    std::optional<CaptureError>& error);
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
    std::shared_ptr<CaptureDevice> device_;
};

}  // namespace kavri::platform
