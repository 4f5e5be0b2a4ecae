#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Bitmap.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// Captures and sends the picture of an additional document (a utility bill, a bank document):
/// the newest camera frame, whole and at full size, as a JPEG of the highest quality; keeps the
/// image id the server gives it for the confirmation step. The camera of the running session is
/// used as it is.
///
/// Threads: main queue only (the broker's calls and the screens' buttons). The photo and the
/// image id outlive the step: reset() clears neither.
class KavriAdditionalDocumentImageCaptureService : public KavriServiceBase {
public:
    /// JPEG quality of the sent photo.
    static constexpr double QUALITY = 1.0;

    KavriAdditionalDocumentImageCaptureService(std::shared_ptr<RequestSender> sender,
                                               std::shared_ptr<KavriDataCenter> dataCenter,
                                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// Takes the newest frame as the photo and sends it at once, without a preview (STOPPED
    /// before the request goes out). Nothing happens without a frame.
    void capturePhoto();
    /// Takes the newest frame as the photo for the user to check (WAITING_FOR_INPUT); nothing is
    /// sent. Nothing happens without a frame.
    void previewPhoto();
    /// Sends the photo under review; the own state does not change. Nothing without a photo.
    void confirmPhoto();
    /// Drops the photo and returns to capturing (STARTED).
    void retakePhoto();
    /// Reads the server's id for the sent photo; a reply without data clears it.
    void processResult(const DecodedFrame& data) override;

    /// The photo the user took, none before the first take and after a retake.
    platform::BitmapPtr capturedImage() const { return capturedImage_; }
    /// The image id of the last reply, none before it or when the reply carried no data.
    std::optional<int64_t> responseImageID() const { return responseImageID_; }

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

private:
    /// Holds the newest frame and its bitmap as the photo; false (and no change) without them.
    bool takeNewestFrame();
    void sendCapturedImage();

    platform::BitmapPtr capturedImage_;
    std::shared_ptr<KavriImage> capturedFrame_;  // the frame the photo came from
    std::optional<int64_t> responseImageID_;
};

}  // namespace kavri
