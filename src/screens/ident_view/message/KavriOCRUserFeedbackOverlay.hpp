#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "screens/ident_view/message/NextMessagePost.hpp"

namespace kavri {

/// The full-screen sheet of a feedback message in a document-capture step: the message with the
/// image last sent and the ideal card image. The user closes it (try again, or the cross); the
/// message layer goes at once and the message queue goes on 3 seconds later.
class KavriOCRUserFeedbackOverlay : public KavriOverlayView, public KavriMessageOverylayHandler {
public:
    /// Seconds between the close and "processNextMessage".
    static constexpr double DELAY_PROCESS_NEXT_MESSAGE = 3.0;

    explicit KavriOCRUserFeedbackOverlay(std::shared_ptr<Message> message = nullptr,
                                         NextMessagePost nextMessagePost = NextMessagePost());

    // Outlets of the layout.
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::Label> messageLabel;
    std::weak_ptr<KavriPrimaryButton> buttonClose;
    std::weak_ptr<platform::Label> capturedImageCaptionLabel;
    std::weak_ptr<platform::Label> idealCaptionImageLabel;
    std::weak_ptr<platform::LayoutConstraint> idealTopMarginConstraint;
    std::weak_ptr<platform::LayoutConstraint> titleTopMarginConstraint;
    std::weak_ptr<platform::ImageView> closeImage;
    std::weak_ptr<platform::ImageView> capturedImageView;
    std::weak_ptr<platform::ImageView> idealImageView;
    std::weak_ptr<platform::LayoutConstraint> tryAgainMarginConstraint;

    std::shared_ptr<Message> message;
    std::shared_ptr<LocalMessage> localMessage;

    void apply(const std::shared_ptr<Message>& message, const std::shared_ptr<LocalMessage>& localMessage) override;
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Fills the sheet and slides it up.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Writes the message and the local message into the labels and images.
    void fillInfo();
    // The close handling; all three entries do the same.
    void onCloseClick();
    void onCancelButtonClicked();
    void onTappedLottieCloseButton();

    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieButton; }

private:
    void setupCloseButton();
    std::shared_ptr<KavriLottieButton> lottieButton;
    NextMessagePost nextMessagePost;
};

}  // namespace kavri
