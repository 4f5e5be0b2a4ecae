#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/TextView.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/finish/FinishSession.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The screen between the last step and the end of a session, with two faces of which exactly
/// one shows: the progress face (header, loading indicator, waiting text) while the results are
/// sent, or the result face (a centred text and an OK button). Shown, it makes its service
/// proceed (the processing step then asks the server to finish). OK opens the redirect link
/// after a successful session and hands the result to the session's final report. It never
/// removes itself.
///
/// Main queue only.
class KavriResultOverlay : public KavriOverlayView {
public:
    KavriResultOverlay(bool withResult, bool showButton, std::string withText, bool isProcessing,
                       FinishSession session = FinishSession::ofOrchestrator());

    // Outlets of the layout.
    std::weak_ptr<platform::View> resultView;
    std::weak_ptr<platform::Label> centerText;
    std::weak_ptr<KavriPrimaryButton> buttonOk;
    std::weak_ptr<platform::View> progressView;
    std::weak_ptr<AnimatedImage> imageProgress;
    std::weak_ptr<platform::Label> header;
    std::weak_ptr<platform::TextView> waitingMessageTextView;

    /// Shown in `centerText`.
    const std::string text;
    /// Handed to the final report; only a true result redirects.
    const bool result;
    const bool showButton;
    /// The progress face (true) or the result face (false).
    const bool isProcessing;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Makes the service proceed, once per showing; nothing without a service.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onOkClick(platform::Object* sender);

private:
    const FinishSession session;
};

/// The progress face alone, shown while a step's results are on their way.
class KavriResultProgressOverlay : public KavriOverlayView {
public:
    std::weak_ptr<AnimatedImage> imageProgress;
    std::weak_ptr<platform::Label> header;
    std::weak_ptr<platform::TextView> waitingMessageTextView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
