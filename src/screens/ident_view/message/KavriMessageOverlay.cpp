/*
 * Chooses and hosts the message overlay for the current session state. During front or back
 * document steps this is a user-feedback sheet that compares the last captured image with the
 * ideal card side; otherwise it is the plain message card. The child is rebuilt on every
 * createView and kept as messageHandler. In onShow it receives the message and the local image
 * pair before the composite shows it.
 */
#include "screens/ident_view/message/KavriMessageOverlay.hpp"

#include "platform/media/Bitmap.hpp"
#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriTelvane.hpp"
#include "store/KavriCachedDataProvider.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

// An empty state function defaults to the shared broker's last state.
KavriMessageOverlay::KavriMessageOverlay(std::function<SessionState()> sessionState,
                                         std::function<uint64_t()> sessionSerial)
    : KavriCompositeOverlay({}),
      sessionState(sessionState ? std::move(sessionState) : [] { return KavriServiceBroker::shared().lastState(); }),
      nextMessagePost(std::move(sessionSerial)) {}

// Front steps map to the front-side image and back steps to the back-side image. Every other state
// gives nothing, which also selects the plain card in createMessageOverlay.
std::optional<std::string> KavriMessageOverlay::idealImageName(SessionState state) {
    using SS = SessionState;
    switch (state) {
        case SS::FRONT_SEGMENTATION:
        case SS::FRONT_CLASSIFICATION:
        case SS::FRONT_MANUAL_CLASSIFICATION:
        case SS::FRONT_SUB_CLASSIFICATION:
        case SS::FRONT_DOCUMENT_IMAGE_CAPTURE:
        case SS::FRONT_OCR: return "img_card_front_side";
        case SS::BACK_SEGMENTATION:
        case SS::BACK_CLASSIFICATION:
        case SS::BACK_SUB_CLASSIFICATION:
        case SS::BACK_OCR:
        case SS::BACK_DOCUMENT_IMAGE_CAPTURE: return "img_card_back_side";
        default: return std::nullopt;
    }
}

std::shared_ptr<KavriOverlayView> KavriMessageOverlay::createMessageOverlay() {
    // For example, in BACK_OCR the feedback sheet is built; in a state outside both lists the V1
    // card is built.
    if (idealImageName(sessionState())) {
        auto sheet = std::make_shared<KavriOCRUserFeedbackOverlay>(message, nextMessagePost);
        messageHandler = sheet;
        return sheet;
    }
    auto card = std::make_shared<KavriMessageOverlayV1>(message, nextMessagePost);
    messageHandler = card;
    return card;
}

std::shared_ptr<platform::View> KavriMessageOverlay::createView(const platform::Rect& frame) {
    // Earlier children are removed first, so only the newly chosen overlay is composed.
    removeAllOverlays();
    addOverlay(createMessageOverlay());
    return KavriCompositeOverlay::createView(frame);
}

void KavriMessageOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    auto& analytics = KavriTelvane::shared();
    analytics.startEvent("TS_User feedback");
    analytics.recordEvent("User Feedback finished*");
    analytics.recordEvent("User_Feedback screen shown");
    // The handler gets the message before the composite's onShow; with no handler, nothing is
    // applied.
    if (messageHandler) messageHandler->apply(message, buildLocalMessage());
    KavriCompositeOverlay::onShow(service);
}

void KavriMessageOverlay::cleanup() {
    KavriTelvane::shared().endEvent("TS_User feedback");
    KavriCompositeOverlay::cleanup();
}

std::shared_ptr<LocalMessage> KavriMessageOverlay::buildLocalMessage() const {
    auto& texts = KavriTextService::shared();
    const auto capturedCaption =
        texts.text(KavriTextService::Keys::kavri_platform_userfeedback_captured_card_image_caption);
    const auto idealCaption = texts.text(KavriTextService::Keys::kavri_platform_userfeedback_ideal_card_image_caption);
    // The state is read again here, at show time. Outside the document steps no local message is
    // built and nullptr is returned.
    const auto ideal = idealImageName(sessionState());
    if (!ideal) return nullptr;
    std::shared_ptr<platform::Image> captured;
    // Without a cached image, the local message carries a null captured image next to the ideal
    // one.
    if (auto bitmap = KavriCachedDataProvider::shared().getLastSendingImage()) {
        const cv::Mat rgba = bitmap->rgba();
        captured = platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data, bitmap->scale());
    }
    return std::make_shared<LocalMessage>(capturedCaption, captured, idealCaption,
                                          KavriBundleHelper::shared().image(*ideal));
}

}  // namespace kavri
