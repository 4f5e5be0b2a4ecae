#pragma once

#include <memory>

#include "screens/ident_view/additional_document/KavriCaptureDocMessageBottomView.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"

namespace kavri {

class KavriAdditionalDocumentImageCaptureService;
class KavriStartDocumentComponentService;

/// The live camera behind the card hole (square for every kind but the driving licence), a hint
/// bubble over it, a message and the animated capture button. A tap keeps the newest camera
/// frame for the preview (the capture service goes to WAITING_FOR_INPUT); nothing is sent until
/// the user continues on the preview. A tap before the camera delivered a frame changes nothing.
/// Main queue only.
class KavriCaptureAdditionalDocumentViewOverlay
    : public KavriBaseCardWithBottomViewOverlay<KavriCaptureDocMessageBottomView> {
public:
    /// Suffixes of the server text keys of the bottom card's message and of the hint bubble.
    static constexpr const char* messageKey = ".capture.message";
    static constexpr const char* hintKey = ".capture.hint";

    KavriCaptureAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService);

    /// Receives the captured frame.
    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
    /// Tells the document's kind.
    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;

    /// Connects the capture button.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    void onTappedCaptureButton(platform::Object* sender);
};

}  // namespace kavri
