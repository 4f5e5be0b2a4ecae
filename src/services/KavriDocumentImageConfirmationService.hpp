#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/Bitmap.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Lets the user keep or reject the additional document's photo, named by the image id the
/// capture step received for it.
///
/// Threads: main queue only.
class KavriDocumentImageConfirmationService : public KavriServiceBase {
public:
    KavriDocumentImageConfirmationService(
        std::shared_ptr<RequestSender> sender,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// The photo to show: the capture step's.
    platform::BitmapPtr capturedImage() const { return documentImageCaptureService->capturedImage(); }
    /// Accepts the photo, then STOPPED. Nothing happens while no image id is known.
    void confirm();
    /// Rejects the photo, then FAILURE. Nothing happens while no image id is known.
    void reject();

    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;

private:
    void sendConfirmation(bool accept);
};

}  // namespace kavri
