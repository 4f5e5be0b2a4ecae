#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/finish/FinishSession.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The last screen of an identification the server declared finished: a check mark, a title and
/// a message, the ident token as the user's reference, and the finish button. Shown, it may ask
/// the system for an app-store review once the rating wait has passed; the finish button opens
/// the redirect link after a successful session, ends the analytics session and hands the result
/// to the session's final report. The screen never removes itself: the end of the session takes
/// it away. It offers no close cross (the layout's cross stays hidden).
///
/// Main queue only.
class KavriFinishOverlay : public KavriOverlayView {
public:
    explicit KavriFinishOverlay(bool withResult, FinishSession session = FinishSession::ofOrchestrator());

    // Outlets of the layout.
    std::weak_ptr<platform::Label> centerText;
    std::weak_ptr<platform::Label> messageText;
    std::weak_ptr<KavriPrimaryButton> buttonClose;
    std::weak_ptr<platform::ImageView> checkmark;
    std::weak_ptr<platform::ImageView> closeImage;
    std::weak_ptr<platform::Label> tokenText;
    std::weak_ptr<platform::Label> identIDText;
    /// True for a successful session.
    const bool result;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Analytics, the slide-up, then the review request when it is wanted.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

    /// The three ways out (the finish button, a close control, the animated close button) run the
    /// same close handling.
    void onCloseClick(platform::Object* sender);
    void onCancelButtonClicked(platform::Object* sender);
    void onTappedLottieCloseButton(platform::Object* sender);

    /// The check-mark animation laid over the check mark, when one is configured.
    const std::shared_ptr<platform::AnimationView>& checkmarkAnimation() const { return checkmarkAnimation_; }
    /// The animated close button laid over the cross, when a close animation is configured
    /// (hidden: the screen has no close control).
    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieCloseButton_; }

private:
    void closeHandling();
    void requestReviewIfWanted();

    const FinishSession session;
    std::shared_ptr<platform::AnimationView> checkmarkAnimation_;
    std::shared_ptr<KavriLottieButton> lottieCloseButton_;
};

}  // namespace kavri
