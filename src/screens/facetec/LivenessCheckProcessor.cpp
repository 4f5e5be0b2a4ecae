/*
 * Runs one vendor liveness session from start to end. create() builds the processor, which a
 * shared_ptr must own before present() hands shared_from_this() to the vendor's session screen.
 * Each scan the vendor passes to processSessionWhileFaceTecSDKWaits is stored, pushed into the
 * frame store and handed to the service. The processor then listens for the verdict notification,
 * which responseFacetecLiveness turns into the vendor callback's succeed or retry. A scan that is
 * unusable or cannot be relayed is cancelled at once, and onFaceTecSDKCompletelyDone reports the
 * stored outcome to the delegate and clears the flags.
 */
#include "screens/facetec/LivenessCheckProcessor.hpp"

#include <cmath>

#include "basics/AppLog.hpp"
#include "platform/facetec/FaceTecSDK.hpp"
#include "platform/foundation/Base64.hpp"
#include "platform/foundation/BooleanObject.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/ui/Image.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {

namespace {
constexpr const char* TAG = "LivenessCheckProcessor";

// Audit pictures come as JPEG or PNG.
platform::BitmapPtr decodeAuditImage(const std::vector<uint8_t>& bytes) {
    // JPEG is tried first, and only bytes that fail it are read as PNG; PNG pixels are copied one
    // by one into an 8-bit four-channel matrix in red, green, blue, alpha order.
    if (auto jpeg = platform::Jpeg::decode(bytes)) return jpeg;
    const auto png = platform::Image::fromPngData(bytes);
    if (!png) return nullptr;
    cv::Mat rgba(png->pixelHeight(), png->pixelWidth(), CV_8UC4);
    // Components arrive in 0...1 and are scaled and rounded to a byte: 0.5 becomes lround(127.5) =
    // 128, and 1.0 becomes 255.
    const auto channel = [](double value) { return static_cast<uint8_t>(std::lround(value * 255.0)); };
    for (int y = 0; y < rgba.rows; ++y) {
        for (int x = 0; x < rgba.cols; ++x) {
            const auto colour = png->pixel(x, y);
            rgba.at<cv::Vec4b>(y, x) = {channel(colour.red), channel(colour.green), channel(colour.blue),
                                        channel(colour.alpha)};
        }
    }
    return platform::Bitmap::make(std::move(rgba));
}
}  // namespace

std::shared_ptr<LivenessCheckProcessor> LivenessCheckProcessor::create(
    std::shared_ptr<ProcessingDelegate> delegate, const std::shared_ptr<platform::ViewController>& fromVC) {
    auto& orchestrator = KavriIdentOrchestrator::shared();
    return create(std::move(delegate), fromVC, {orchestrator.dataCenter(), orchestrator.facetecLivenessService()});
}

std::shared_ptr<LivenessCheckProcessor> LivenessCheckProcessor::create(
    std::shared_ptr<ProcessingDelegate> delegate, const std::shared_ptr<platform::ViewController>& fromVC,
    Relay relay) {
    // Built with new because the constructor is private; the shared_ptr must own the processor
    // before present() calls shared_from_this().
    std::shared_ptr<LivenessCheckProcessor> processor(
        new LivenessCheckProcessor(std::move(delegate), std::move(relay)));
    processor->present(fromVC);
    return processor;
}

LivenessCheckProcessor::LivenessCheckProcessor(std::shared_ptr<ProcessingDelegate> delegate, Relay relay)
    : delegate_(std::move(delegate)), relay_(std::move(relay)) {}

LivenessCheckProcessor::~LivenessCheckProcessor() {
    stopObservingVerdict();
}

void LivenessCheckProcessor::present(const std::shared_ptr<platform::ViewController>& fromVC) {
    auto& sdk = platform::FaceTecSDK::sdk();
    sdk.configureLocalization("FaceTec", platform::Bundle::framework());
    KavriTelvane::shared().recordEvent("Video_selfie get ready screen shown");
    KavriTelvane::shared().startEvent("TS_Video_selfie");
    // Created before fromVC is checked, so the session screen exists even when it is never shown.
    auto session = sdk.createSessionVC(shared_from_this());
    if (!fromVC) {
        // Nothing to present from: the session cannot run, and the delegate must still hear
        // that it is over.
        AppLog::warn(TAG, "no view controller to present the session from");
        // With no session, the delegate hears isSuccess false, no result and no cancel, because
        // the flags and the stored result are still at their initial values.
        onFaceTecSDKCompletelyDone();
        return;
    }
    fromVC->present(session, true);
}

void LivenessCheckProcessor::observeVerdict() {
    // A weak capture: the notification centre's block must not keep the processor alive, and a
    // verdict that arrives after the processor is gone is dropped.
    std::weak_ptr<LivenessCheckProcessor> weakSelf = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        this,
        [weakSelf](const platform::Notification& notification) {
            if (auto self = weakSelf.lock()) self->responseFacetecLiveness(notification);
        },
        Notifications::responseFacetecLiveness);
}

void LivenessCheckProcessor::stopObservingVerdict() {
    platform::NotificationCenter::defaultCenter().removeObserver(this, Notifications::responseFacetecLiveness);
}

void LivenessCheckProcessor::processSessionWhileFaceTecSDKWaits(
    const std::shared_ptr<const platform::FaceTecSessionResult>& sessionResult,
    const std::shared_ptr<platform::FaceTecFaceScanResultCallback>& faceScanResultCallback) {
    // Kept for pushLivenessSessionResults, the verdict's callback and the delegate's final report;
    // each new scan replaces the last one.
    latestFaceTecSessionResult_ = sessionResult;
    FaceTecFaceMapResultCallback_ = faceScanResultCallback;
    // One registration at a time, however many scans the session hands over.
    stopObservingVerdict();
    observeVerdict();

    // Only status 0 with a face scan counts as a completed scan; a null result goes straight to
    // the cancel below.
    if (sessionResult && sessionResult->status() == 0 && sessionResult->faceScan()) {
        auto pushed = pushLivenessSessionResults();
        const bool relayable = pushed && KavriFaceTecLivenessService::isRelayable(*pushed);
        // Asked even when nothing could be pushed: the service then sends nothing (never an
        // older scan) and ends the step.
        if (relay_.service) relay_.service->proceedVerification(std::move(pushed));
        // The success path: the stored callback is answered later, by responseFacetecLiveness.
        if (relayable) return;
        // No verdict will come for a scan the server never gets: the vendor session would wait
        // for ever. It hears at once, as for a scan of a bad status.
        AppLog::warn(TAG, "the scan cannot be relayed");
    }
    // The flag is set before the vendor hears of the cancel, which may end the session at once.
    stopObservingVerdict();
    onFaceMapResultCancel_ = true;
    if (faceScanResultCallback) faceScanResultCallback->onFaceScanResultCancel();
}

std::shared_ptr<KavriZoomImage> LivenessCheckProcessor::pushLivenessSessionResults() {
    if (!latestFaceTecSessionResult_) return nullptr;
    auto faceScan = latestFaceTecSessionResult_->faceScanBase64();
    const auto& auditTrail = latestFaceTecSessionResult_->auditTrailCompressedBase64();
    if (!faceScan || !auditTrail) return nullptr;

    std::vector<platform::BitmapPtr> images;
    for (const auto& entry : *auditTrail) {
        auto bytes = platform::Base64::decode(entry, true);
        if (!bytes) continue;
        if (auto image = decodeAuditImage(*bytes)) images.push_back(std::move(image));
    }
    std::optional<std::vector<uint8_t>> firstImage;
    // The first entry's decoded bytes are kept even when no picture came from them; an empty
    // trail, or a first entry that is not Base64, leaves this empty.
    if (!auditTrail->empty()) firstImage = platform::Base64::decode(auditTrail->front(), true);

    auto record = std::make_shared<KavriZoomImage>(std::move(faceScan), std::move(images), std::move(firstImage));
    // A record is returned even without a frame store, so the service can still be asked to send
    // it.
    if (relay_.dataCenter) relay_.dataCenter->pushNewImage(record);
    return record;
}

void LivenessCheckProcessor::responseFacetecLiveness(const platform::Notification& notification) {
    // The cast yields null when the object is missing or is not a BooleanObject, and that falls to
    // the retry branch.
    const auto verdict = std::dynamic_pointer_cast<platform::BooleanObject>(notification.object);
    // Anything but a positive verdict asks the user for another scan.
    if (verdict && verdict->value) {
        // Set here and read by onFaceTecSDKCompletelyDone; a later retry verdict does not clear
        // it.
        isSuccess_ = true;
        KavriTelvane::shared().recordEvent("Video_selfie finished with success");
        KavriTelvane::shared().endEvent("TS_Video_selfie");
        if (FaceTecFaceMapResultCallback_) FaceTecFaceMapResultCallback_->onFaceScanResultSucceed();
    } else {
        KavriTelvane::shared().recordEvent("Video_selfie try again screen shown");
        if (FaceTecFaceMapResultCallback_) FaceTecFaceMapResultCallback_->onFaceScanResultRetry();
    }
}

void LivenessCheckProcessor::onFaceTecSDKCompletelyDone() {
    stopObservingVerdict();
    // The last result and both flags go out as they stand; because they are cleared afterwards, a
    // second call reports false for both.
    if (delegate_) delegate_->onProcessingComplete(isSuccess_, latestFaceTecSessionResult_, onFaceMapResultCancel_);
    isSuccess_ = false;
    onFaceMapResultCancel_ = false;
}

}  // namespace kavri
