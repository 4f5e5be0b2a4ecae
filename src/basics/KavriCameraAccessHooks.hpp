#pragma once

#include <memory>
#include <string>

namespace kavri {

/// Shows the popup that leads the user to the camera permission in the device settings (the UI
/// router does this).
class KavriCameraSettingsPresenter {
public:
    virtual ~KavriCameraSettingsPresenter() = default;
    virtual void showCameraSettingPopup() = 0;
};

/// Records a named analytics event (the analytics glue does this).
class KavriAnalyticsEventRecorder {
public:
    virtual ~KavriAnalyticsEventRecorder() = default;
    virtual void recordEvent(const std::string& event) = 0;
};

/// What the capture controllers call outside the camera when permission is missing or asked
/// for. The session's orchestrator fills both slots with its router and analytics glue when it
/// is made, before any of its controllers runs, and on the main thread; the analytics slot is
/// read on the thread of the user's answer too. An empty slot means nothing is shown or
/// recorded.
struct KavriCameraAccessHooks {
    static std::shared_ptr<KavriCameraSettingsPresenter>& settingsPresenter() {
        static std::shared_ptr<KavriCameraSettingsPresenter> instance;
        return instance;
    }
    static std::shared_ptr<KavriAnalyticsEventRecorder>& analytics() {
        static std::shared_ptr<KavriAnalyticsEventRecorder> instance;
        return instance;
    }
};

}  // namespace kavri
