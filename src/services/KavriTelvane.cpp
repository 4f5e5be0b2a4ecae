/*
 * Wraps the platform's shared analytics client in a process-wide singleton. setConfig builds and
 * stores the configuration under a mutex, starts the client with a copy, sets the device id and
 * user properties, begins a session and registers for application termination to end it. Event
 * calls forward to the client unchanged; per-state start, stop and cancel names come from switch
 * tables, and an empty name means nothing is recorded. An atomic counter tracks back-segmentation
 * starts minus finishes.
 */
#include "services/KavriTelvane.hpp"

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Device.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

KavriTelvane& KavriTelvane::shared() {
    // A function-local static is created exactly once even when threads race for it.
    static KavriTelvane instance;
    return instance;
}

// client_ is bound once to the platform's shared client; this class never owns it.
KavriTelvane::KavriTelvane() : client_(platform::AnalyticsClient::shared()) {}

void KavriTelvane::setConfig(const std::string& token, const std::string& shortname, const std::string& appKey,
                             const std::string& url) {
    // The bundle version is read before the lock is taken, so the lock only covers the field
    // writes.
    const std::optional<std::string> frameworkVersion = KavriBundleHelper::shared().frameworkVersion();
    platform::AnalyticsConfig configured;
    {
        // Only config_ is guarded; copying it into `configured` lets the client start outside the
        // lock, so config() never waits on client start-up.
        std::lock_guard guard(configMutex_);
        config_.appKey = appKey;
        config_.host = url;
        config_.features = {"crashReporting"};
        config_.updateSessionPeriod = 30;
        // Sessions are begun and ended explicitly here: beginSession below, and endSession on
        // termination or through endSession().
        config_.manualSessionHandling = true;
        config_.deviceID = token;
        config_.resetStoredDeviceID = true;
        configured = config_;
    }
    client_.start(configured);
    client_.setNewDeviceID(token, false);
    client_.setUserProperty("SDK", frameworkVersion);
    client_.setUserProperty("Shortname", shortname);
    client_.setUserProperty("OS_Version", platform::Device::current().operatingSystemVersion);
    client_.saveUserDetails();
    client_.beginSession();
    // Capturing `this` in the observer stays valid because the instance is a function-local static
    // that lives until the program ends.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, [this](const platform::Notification&) { appWillTerminate(); },
        platform::Application::willTerminateNotification);
}

// Returns a copy taken under the lock, so a caller never sees a configuration half written by
// setConfig; before any setConfig it is the default-constructed configuration.
platform::AnalyticsConfig KavriTelvane::config() const {
    std::lock_guard guard(configMutex_);
    return config_;
}

void KavriTelvane::appWillTerminate() {
    client_.endSession();
}

void KavriTelvane::endSession() {
    client_.endSession();
}

void KavriTelvane::startEvent(const std::string& name) {
    client_.startEvent(name);
}

void KavriTelvane::endEvent(const std::string& name) {
    client_.endEvent(name);
}

void KavriTelvane::recordEvent(const std::string& name) {
    client_.recordEvent(name);
}

void KavriTelvane::recordEvent(const std::string& name, const std::string& withMessage) {
    client_.recordEvent(name, {{"Message", withMessage}});
}

// States without a start event get an empty view, which recordServiceStartEvent treats as "record
// nothing"; front and back sub-classification share one name.
std::string_view KavriTelvane::serviceStartEventName(SessionState state) {
    switch (state) {
        case SessionState::START: return "Start started*";
        case SessionState::FACETEC_LIVENESS: return "Face Tech started*";
        case SessionState::SHOW_FACETEC_INSTRUCTION: return "Facetec instruction started*";
        case SessionState::FRONT_SEGMENTATION: return "Front Segmentation started*";
        case SessionState::FRONT_CLASSIFICATION: return "Front Classification started*";
        case SessionState::FRONT_MANUAL_CLASSIFICATION: return "Manual Classification started*";
        case SessionState::FRONT_SUB_CLASSIFICATION:
        case SessionState::BACK_SUB_CLASSIFICATION: return "Sub Classification started*";
        case SessionState::FRONT_TRACKING_CONFIRMATION: return "Front Tracking Confirm started*";
        case SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE: return "Front Document Image Capture started*";
        case SessionState::FRONT_OCR: return "Front OCR started*";
        case SessionState::BACK_SEGMENTATION: return "Back Segmentation started*";
        case SessionState::BACK_CLASSIFICATION: return "Back Classification started*";
        case SessionState::BACK_TRACKING_CONFIRMATION: return "Back Tracking Confirm started*";
        case SessionState::BACK_OCR: return "Back OCR started*";
        case SessionState::OCR_CONFIRMATION: return "OCR Confirm started*";
        case SessionState::BACK_DOCUMENT_IMAGE_CAPTURE: return "Back Document Image Capture started*";
        case SessionState::FACE_FRONTAL_IMAGE_VERIFICATION: return "Frontal Image Verification started*";
        case SessionState::SHOW_FRONT_SECURITY_INSTRUCTION: return "SF Instruction started*";
        case SessionState::SHOW_DOCUMENT_INSTRUCTION: return "Document Instruction started*";
        case SessionState::SUBMIT_DOCUMENT_DATA_INPUT: return "Submit User Input started*";
        case SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE: return "Additional Document started*";
        default: return {};
    }
}

// Covers fewer states than the start table: FRONT_TRACKING_CONFIRMATION, for example, has a start
// name but no stop name, so its stop records nothing.
std::string_view KavriTelvane::serviceStopEventName(SessionState state) {
    switch (state) {
        case SessionState::START: return "Start finished*";
        case SessionState::FACETEC_LIVENESS: return "Face Tech finished*";
        case SessionState::FRONT_SEGMENTATION: return "Front Segmentation finished*";
        case SessionState::FRONT_CLASSIFICATION: return "Front Classification finished*";
        case SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE: return "Front Document Image Capture finished*";
        case SessionState::FRONT_OCR: return "Front OCR finished*";
        case SessionState::BACK_SEGMENTATION: return "Back Segmentation finished*";
        case SessionState::BACK_CLASSIFICATION: return "Back Classification finished*";
        case SessionState::BACK_OCR: return "Back OCR finished*";
        case SessionState::BACK_DOCUMENT_IMAGE_CAPTURE: return "Back Document Image Capture finished*";
        default: return {};
    }
}

// NONE and SHOW_DOCUMENT_INSTRUCTION give an empty name, so recordCancelEvent records nothing for
// them; any unlisted state gets a generated name, e.g. FRONT_OCR gives "Cancel at " followed by
// that state's raw value.
std::string KavriTelvane::cancelEventName(SessionState nextState) {
    switch (nextState) {
        case SessionState::NONE:
        case SessionState::SHOW_DOCUMENT_INSTRUCTION: return {};
        case SessionState::SHOW_FACETEC_INSTRUCTION: return "Video_selfie_Cancel button";
        case SessionState::OCR_CONFIRMATION: return "OCR_Result_Cancel button";
        case SessionState::SHOW_FRONT_OCR_INSTRUCTION: return "Front_ocr_Cancel button";
        case SessionState::SHOW_BACK_OCR_INSTRUCTION: return "Back_ocr_Cancel button";
        case SessionState::SHOW_FRONT_SECURITY_INSTRUCTION: return "SF_Cancel button";
        case SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE: return "Additional_Document_Cancel button";
        case SessionState::DOCUMENT_IMAGE_CONFIRMATION: return "Additional_Document_Image_Preview _Cancel button";
        default: return "Cancel at " + std::string(rawValue(nextState));
    }
}

// The counter moves only when the state has a name, which BACK_SEGMENTATION always has; it is
// raised before the event is recorded.
void KavriTelvane::recordServiceStartEvent(SessionState state) {
    const auto name = serviceStartEventName(state);
    if (name.empty()) return;
    if (state == SessionState::BACK_SEGMENTATION) ++backSegmentationCount_;
    recordEvent(std::string(name));
}

// Mirrors the start: two back starts and one back stop leave backSegmentationCount() at 1.
void KavriTelvane::recordServiceStopEvent(SessionState state) {
    const auto name = serviceStopEventName(state);
    if (name.empty()) return;
    if (state == SessionState::BACK_SEGMENTATION) --backSegmentationCount_;
    recordEvent(std::string(name));
}

// The event is chosen by the broker's next state at the moment of the call, not by the state being
// cancelled.
void KavriTelvane::recordCancelEvent() {
    const auto name = cancelEventName(KavriServiceBroker::shared().nextState());
    if (!name.empty()) recordEvent(name);
}

}  // namespace kavri
