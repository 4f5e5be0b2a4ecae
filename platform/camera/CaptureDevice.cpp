/*
 * Implements capture devices and the process-wide registry behind them, which holds the device
 * list, the camera authorization status, the answer a permission request gets and a count of
 * requests. Unless setAvailableDevices ran first, the list is filled lazily with a back camera
 * showing a synthetic document scene and a front camera showing a synthetic face scene. Focus and
 * torch changes take effect only while the device is locked for configuration, and only when the
 * optional camera controls accept them. CaptureDeviceInput::make joins these pieces: it needs a
 * device, an authorized status and a frame source that opens.
 */
#include "platform/camera/CaptureDevice.hpp"

#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

namespace {

// Starts authorized, with requests answered yes, so the camera works until a caller sets
// otherwise.
struct Registry {
    std::mutex mutex;
    bool devicesSet = false;
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    AuthorizationStatus status = AuthorizationStatus::authorized;
    bool answer = true;
    int requests = 0;
};

Registry& registry() {
    // Allocated once and never freed, so it can still be used during static destruction.
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

CaptureDevice::CaptureDevice(std::string uniqueID, CaptureDevicePosition position, VideoDimensions activeFormat,
                             std::shared_ptr<FrameSource> source, bool hasTorch,
                             std::shared_ptr<CameraControls> controls)
    : uniqueID_(std::move(uniqueID)),
      position_(position),
      activeFormat_(activeFormat),
      hasTorch_(hasTorch),
      controls_(std::move(controls)),
      source_(std::move(source)) {
    // Without autofocus, the initial mode falls back to locked, the one mode every device
    // supports.
    if (!isFocusModeSupported(FocusMode::autoFocus)) focusMode_ = FocusMode::locked;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::bothPositions(
    const std::string& uniqueID, VideoDimensions activeFormat, const std::shared_ptr<FrameSource>& source,
    bool hasTorch, const std::shared_ptr<CameraControls>& controls) {
    // Both devices share the same source and controls and differ only in ID suffix and position:
    // "cam" gives "cam.back" and "cam.front".
    return {std::make_shared<CaptureDevice>(uniqueID + ".back", CaptureDevicePosition::back, activeFormat, source,
                                            hasTorch, controls),
            std::make_shared<CaptureDevice>(uniqueID + ".front", CaptureDevicePosition::front, activeFormat, source,
                                            hasTorch, controls)};
}

std::shared_ptr<FrameSource> CaptureDevice::frameSource() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void CaptureDevice::setFrameSource(std::shared_ptr<FrameSource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

std::optional<CaptureError> CaptureDevice::lockForConfiguration() {
    // Failing attempts are counted too; when lockFails_ is set, the device stays unlocked and the
    // error is returned.
    ++lockCount_;
    if (lockFails_) {
        return CaptureError{CaptureError::kDomain, CaptureError::kConfigurationLockFailed,
                            "the device could not be locked for configuration"};
    }
    std::lock_guard lock(mutex_);
    locked_ = true;
    return std::nullopt;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard lock(mutex_);
    locked_ = false;
}

bool CaptureDevice::isLockedForConfiguration() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
    // A device without controls counts as supporting every mode.
    return mode == FocusMode::locked || !controls_ || controls_->hasAutoFocus();
}

void CaptureDevice::setFocusMode(FocusMode mode) {
    if (!isLockedForConfiguration() || !isFocusModeSupported(mode)) return;
    // Controls with autofocus must accept the change first; if they refuse, the stored mode stays
    // as it was.
    if (controls_ && controls_->hasAutoFocus() && !controls_->setAutoFocus(mode != FocusMode::locked)) return;
    focusMode_ = mode;
}

void CaptureDevice::setTorchMode(TorchMode mode) {
    if (!hasTorch_ || !isLockedForConfiguration()) return;
    // A refused torch change leaves torchMode_ as it was; a device without controls just records
    // the mode.
    if (controls_ && !controls_->setTorch(mode == TorchMode::on)) return;
    torchMode_ = mode;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::defaultDevices() {
    return {std::make_shared<CaptureDevice>("camera.back", CaptureDevicePosition::back, VideoDimensions{1920, 1080},
                                            std::make_shared<SyntheticDocumentScene>(), true),
            std::make_shared<CaptureDevice>("camera.front", CaptureDevicePosition::front, VideoDimensions{1920, 1080},
                                            std::make_shared<SyntheticFaceScene>(), false)};
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::availableDevices() {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    // Without an earlier setAvailableDevices, the defaults are made once; later calls return
    // copies of the same device pointers.
    if (!state.devicesSet) {
        state.devices = defaultDevices();
        state.devicesSet = true;
    }
    return state.devices;
}

void CaptureDevice::setAvailableDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    // Even an empty list counts as set, so the defaults are never filled in afterwards.
    state.devices = std::move(devices);
    state.devicesSet = true;
}

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType) {
    AuthorizationStatus status;
    {
        auto& state = registry();
        std::lock_guard lock(state.mutex);
        status = state.status;
    }
    // The registry lock is already released here, which matters because availableDevices() takes
    // the same non-recursive mutex.
    if (status != AuthorizationStatus::authorized) return status;
    for (const auto& device : availableDevices()) {
        auto source = device->frameSource();
        // An authorized status turns into denied when any device's frame source refuses access.
        if (source && source->deniesAccess()) return AuthorizationStatus::denied;
    }
    return status;
}

void CaptureDevice::setAuthorizationStatus(AuthorizationStatus status) {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    state.status = status;
}

void CaptureDevice::setAccessRequestAnswer(bool granted) {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    state.answer = granted;
}

int CaptureDevice::accessRequestCount() {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    return state.requests;
}

void CaptureDevice::requestAccess(MediaType, std::function<void(bool granted)> completion) {
    // The answer always arrives later on a global queue, and the completion runs there, not on the
    // main thread.
    DispatchQueue::global().async([completion = std::move(completion)] {
        bool granted;
        {
            auto& state = registry();
            std::lock_guard lock(state.mutex);
            ++state.requests;
            granted = state.answer;
            // The answer becomes the stored status, so later authorizationStatus() calls reflect
            // it.
            state.status = granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        }
        if (completion) completion(granted);
    });
}

CaptureDeviceDiscoverySession::CaptureDeviceDiscoverySession(std::vector<CaptureDeviceType> deviceTypes,
                                                             MediaType mediaType, CaptureDevicePosition position) {
    // Only video finds devices; any other media type leaves the list empty.
    if (mediaType != MediaType::video) return;
    for (const auto& device : CaptureDevice::availableDevices()) {
        bool typeMatches = false;
        // An empty type list matches nothing.
        for (auto type : deviceTypes) typeMatches = typeMatches || type == device->deviceType();
        if (typeMatches && (position == CaptureDevicePosition::unspecified || position == device->position())) {
            devices_.push_back(device);
        }
    }
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(const std::shared_ptr<CaptureDevice>& device,
                                                             std::optional<CaptureError>& error) {
    // Cleared first so that every successful return leaves it empty.
    error.reset();
    if (!device) {
        error = CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable, "no device"};
        return nullptr;
    }
    // Authorization is checked before any source is opened.
    if (CaptureDevice::authorizationStatus(MediaType::video) != AuthorizationStatus::authorized) {
        error = CaptureError{CaptureError::kDomain, CaptureError::kApplicationIsNotAuthorized,
                             "the application is not authorized to use the camera"};
        return nullptr;
    }
    // A device without a frame source is accepted without opening anything; otherwise the source's
    // open error is handed back.
    if (auto source = device->frameSource()) {
        error = source->open();
        if (error) return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device));
}

}  // namespace kavri::platform
