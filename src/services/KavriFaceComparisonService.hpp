#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// The three face steps that work with the user's selfie:
/// - FACE_FRONTAL_IMAGE_VERIFICATION sends one frontal picture from the front camera: the first
///   frame after the start (automatic), or the picture the user took and kept (user-selected,
///   `shouldSelfieSelectByUser`);
/// - FACE_DOCUMENT_IMAGE_VERIFICATION sends the front side's document picture that the reading
///   step recorded in the frame store;
/// - FACE_COMPARISON asks the server to compare, never sooner than MIN_EXECUTION_TIME_IN_SECONDS
///   after the first start of the session.
///
/// Threads: the broker's calls, the screens' buttons and the document and comparison sends run on
/// the main queue; frames arrive on "DataCenterNotifications"; selfies are scaled, encoded and
/// sent on the service's own queue "FaceComparisonSender". The picture fields are guarded by a
/// mutex of their own (a leaf: nothing is called while it is held).
///
/// Always owned by a std::shared_ptr: the service registers itself with the frame store and its
/// delayed work holds it weakly.
class KavriFaceComparisonService : public KavriServiceBase,
                                   public KavriDataCenterListener,
                                   public std::enable_shared_from_this<KavriFaceComparisonService> {
public:
    /// JPEG quality of an automatic selfie and of the document picture.
    static constexpr double QUALITY = 0.7;
    /// JPEG quality of a user-selected selfie.
    static constexpr double MANUAL_QUALITY = 0.8;
    /// The comparison request goes out no sooner than this after the first start.
    static constexpr double MIN_EXECUTION_TIME_IN_SECONDS = 5.0;
    static constexpr float AUTOMATIC_SELFIE_SCALE = 0.5f;
    static constexpr float MANUAL_SELFIE_SCALE = 1.0f;
    /// The document picture and its corners are scaled by this factor.
    static constexpr float DOCUMENT_SCALE = 0.5f;

    KavriFaceComparisonService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                               std::shared_ptr<KavriOCRService> ocrService,
                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// Sets the front camera up and carries out the step of `sessionState`. A running selfie
    /// step keeps its own state when started again.
    void start(SessionState sessionState) override;
    /// STOPPED. A comparison request still waiting for the minimum time is dropped, and frames
    /// that reach the service while it is stopped are not taken: a stopped step sends nothing.
    void stop() override;
    /// Forgets the picture and the session's first start; INITIAL.
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    using KavriServiceBase::notify;
    /// Frame-store listener for full-colour frames: takes one frame per registration.
    void notify(KavriDataCenterContentType contentType, const std::shared_ptr<platform::Object>& content) override;

    /// The selfie screen's capture button: the next frame becomes the picture under review
    /// (WAITING_FOR_INPUT). A second tap while a picture is under way does nothing.
    void takePicture();
    /// The review screen's redo button: drops the picture; STARTED.
    void retakePicture();
    /// The review screen's keep button: sends the picture, then STOPPED.
    void keepPicture();

    /// The picture the user took (user-selected road), for the review and success screens.
    std::shared_ptr<KavriImage> lastImage() const;
    void setLastImage(std::shared_ptr<KavriImage> image);

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriOCRService> ocrService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

private:
    void sendDocument();
    void sendVerification();
    void startComparison();
    void sendComparisonRequest();
    bool isTakingPictureManually() const;
    void setTakingPictureManually(bool value);

    uint64_t initialStartTimestamp_ = 0;       // wall-clock ms of the first start; main queue only
    std::atomic<uint64_t> stopGeneration_{0};  // bumped by stop() and reset(); cancels delayed sends
    const std::unique_ptr<platform::DispatchQueue> sendQueue_;

    mutable platform::Mutex pictureMutex_;
    // A user capture is under way, under review or being sent.
    bool isTakingPictureManually_ GUARDED_BY(pictureMutex_) = false;
    std::shared_ptr<KavriImage> lastImage_ GUARDED_BY(pictureMutex_);
};

}  // namespace kavri
