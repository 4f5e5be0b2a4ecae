#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basics/IntervalExecutor.hpp"
#include "basics/KavriRingBuffer.hpp"
#include "basics/Lock.hpp"
#include "basics/PerformanceLogger.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "store/DocumentImageReference.hpp"

namespace kavri {

/// One sent segmentation picture: the request's id, the frame it was scaled from and the scaled
/// size. The corners start empty and become the server's answer once a reply names the request.
class SegmentationResultData : public platform::Object {
public:
    SegmentationResultData(int64_t requestID, uint64_t originalImageID, int originalImageWidth, int originalImageHeight,
                           int imageWidth, int imageHeight)
        : requestID(requestID),
          originalImageID(originalImageID),
          originalImageWidth(originalImageWidth),
          originalImageHeight(originalImageHeight),
          imageWidth(imageWidth),
          imageHeight(imageHeight) {}

    const int64_t requestID;
    const uint64_t originalImageID;  // the frame's identifier, ms since 1970
    const int originalImageWidth;
    const int originalImageHeight;
    const int imageWidth;  // the sent picture's size
    const int imageHeight;
    /// In the sent picture's pixels. Written on the main queue when the reply arrives.
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
};

/// Finds the document in the camera image of one side.
///
/// Automatic mode streams the newest frame at most every 500 ms, scaled to 352 pixels wide, until
/// a reply carries the document's corners. User-selected mode (the configuration's
/// shouldOCRSelectByUser) sends only a frame the user took and kept. Either way the service then
/// keeps, per side, the full-size frame and the corners (documentImage()), which classification,
/// tracking confirmation, document image capture, reading and the security check work on.
///
/// Threads: frame intake runs on the frame store's queue under `lock`, which is also where
/// automatic-mode frames are scaled, encoded and sent; the broker and the screens call on the
/// main queue. The kept frames and results are guarded by a leaf mutex, so other services may
/// read them from their own queues.
class KavriSegmentationService : public KavriServiceBase,
                                 public KavriDataCenterListener,
                                 public std::enable_shared_from_this<KavriSegmentationService> {
public:
    static constexpr float ASPECT = 352;
    static constexpr double QUALITY = 0.7;
    static constexpr uint64_t THRESHOLD_IN_MS = 500;
    static constexpr int RESULTS_CAPACITY = 50;

    KavriSegmentationService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                             std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    void start(SessionState sessionState) override;
    /// Renews the start time and the frame listener and runs again.
    void proceed() override;
    void stop() override;
    /// Back to INITIAL; the kept frames and results survive for the steps that follow.
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    using KavriServiceBase::notify;
    /// Frame store: a new full-colour frame exists. Both arguments are ignored; the newest frame
    /// is taken.
    void notify(KavriDataCenterContentType contentType, const std::shared_ptr<platform::Object>& content) override;

    /// The capture button (user-selected mode): the next frame becomes the picture under review.
    /// A second tap before the review is ignored.
    void takePicture();
    /// Drops the picture under review and shows the capture screen again.
    void retakePicture();
    /// Sends the picture under review; without one, back to the capture screen.
    void keepPicture();

    /// The frame and corners answered for a side (FRONT_SEGMENTATION or BACK_SEGMENTATION).
    std::shared_ptr<DocumentImageReference> documentImage(SessionState side) const;
    std::map<SessionState, std::shared_ptr<DocumentImageReference>> documentImages() const;
    /// The request record the last processed reply answered; none when its frame was lost.
    std::shared_ptr<SegmentationResultData> result() const;
    /// The frame the user took and is reviewing.
    std::shared_ptr<KavriImage> lastImage() const;
    bool shouldOCRSelectByUser() const { return shouldOCRSelectByUser_.load(); }
    /// For hosts and tests that drive the later document steps without a segmentation round: the
    /// mode is otherwise copied from the configuration at every start.
    void setShouldOCRSelectByUser(bool value) { shouldOCRSelectByUser_.store(value); }
    /// Keeps `reference` as the frame and corners of `side` (FRONT_SEGMENTATION, BACK_SEGMENTATION).
    void setDocumentImage(SessionState side, std::shared_ptr<DocumentImageReference> reference);
    /// Forgets the frames and corners of both sides and the last answered record, which reset()
    /// keeps for the later steps of a session: at each start and end of a session, so that no
    /// step of a later session finds an earlier user's document.
    void clearDocumentImages();
    bool isTakingPictureManually() const { return isTakingPictureManually_.load(); }

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

private:
    void startProcessing();
    void stopLocked();
    void frameIntake();
    void processNextImage(const std::shared_ptr<KavriImage>& image);
    std::shared_ptr<SegmentationResultData> recordFor(int64_t requestID) const;
    void setLastImage(std::shared_ptr<KavriImage> image);
    /// Keeps the frame with the record's corners for the current side and makes the record the result.
    void keepDocumentImage(const std::shared_ptr<KavriImage>& frame,
                           const std::shared_ptr<SegmentationResultData>& record);

    Lock lock;
    PerformanceLogger logger{"SegmentationService", true};
    KavriRingBuffer<SegmentationResultData> results{RESULTS_CAPACITY};
    // Pacing of frame intake: an attempt runs only more than THRESHOLD_IN_MS after the end of the
    // previous one (or the start); a wall clock set back counts as due.
    IntervalExecutor intake_{THRESHOLD_IN_MS};
    std::atomic<bool> isTakingPictureManually_{false};
    std::atomic<bool> shouldOCRSelectByUser_{false};

    mutable platform::Mutex dataMutex_;  // leaf: guards the three fields below
    std::map<SessionState, std::shared_ptr<DocumentImageReference>> documentImages_ GUARDED_BY(dataMutex_);
    std::shared_ptr<SegmentationResultData> result_ GUARDED_BY(dataMutex_);
    std::shared_ptr<KavriImage> lastImage_ GUARDED_BY(dataMutex_);
};

}  // namespace kavri
