#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basics/Lock.hpp"
#include "basics/PerformanceLogger.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"
#include "networking/websockets/data/DocumentOption.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "store/DocumentImageReference.hpp"

namespace kavri {

/// The session's classification data: the segmentation record the request was built from, the
/// verdict later steps send along (automatic or the user's manual one), and the countries
/// offered for manual classification. One record for the life of the service; written on the
/// main queue and read from the services' queues, so every field is read and written under the
/// record's own mutex.
class ClassificationResultData : public platform::Object {
public:
    std::shared_ptr<SegmentationResultData> segmentationResult() const;
    void setSegmentationResult(std::shared_ptr<SegmentationResultData> value);
    std::shared_ptr<ClassificationResult> classification() const;
    void setClassification(std::shared_ptr<ClassificationResult> value);
    std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions() const;
    void setDocumentOptions(std::map<std::string, std::shared_ptr<DocumentOption>> value);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SegmentationResultData> segmentationResult_;
    std::shared_ptr<ClassificationResult> classification_;
    std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions_;
};

/// Has the server classify the found document: sends that side's segmentation frame once,
/// scaled to 540 pixels wide with the corners mapped into it, and keeps the reply's first
/// verdict and document options. Reports SUCCESS for a first verdict of probability 0.5 or more,
/// then stops. Runs on the main queue; the request step holds `lock`.
class KavriClassificationService : public KavriServiceBase {
public:
    static constexpr float ASPECT = 540;
    static constexpr double QUALITY = 0.6;
    static constexpr int64_t TOP = 5;
    static constexpr double SUCCESS_PROBABILITY = 0.5;

    KavriClassificationService(std::shared_ptr<RequestSender> sender,
                               std::shared_ptr<KavriSegmentationService> segmentationService,
                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    void start(SessionState sessionState) override;
    void stop() override;
    /// Back to INITIAL; the classification data is kept.
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    /// Replaces the verdict later steps send (also the manual classification's).
    void updateClassification(const std::shared_ptr<ClassificationResult>& classification);
    /// The segmentation frame of the side a classification state works on; none for other states.
    std::shared_ptr<DocumentImageReference> imageReferenceFromSegmentation(SessionState currentState) const;

    const std::shared_ptr<ClassificationResultData> result = std::make_shared<ClassificationResultData>();
    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

private:
    void sendRequest();
    void warnWithBreadcrumb(const std::string& message);

    Lock lock;
    PerformanceLogger logger{"ClassificationService", true};
};

}  // namespace kavri
