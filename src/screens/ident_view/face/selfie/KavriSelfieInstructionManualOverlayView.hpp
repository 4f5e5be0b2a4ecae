#pragma once

#include <memory>

#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieBaseManualOverlayView.hpp"

namespace kavri {

class KavriServiceBase;

/// The selfie instruction of the user-taken road: the instruction animation in the face oval,
/// a card with the title, the message and an OK button. Shown, it lets the instructions service
/// ready the front camera; OK sends the instruction request and slides the screen away, or,
/// with the channel down, disables itself (dimmed) and asks for the no-connection popup until
/// the connection comes back. Main queue only.
class KavriSelfieInstructionManualOverlayView : public KavriSelfieBaseManualOverlayView<KavriTitleMessageBottomView> {
public:
    std::shared_ptr<KavriPrimaryButton> buttonStart;
    /// The animation of the current showing; each showing makes a new one.
    std::shared_ptr<platform::AnimationView> faceImageView;
    std::shared_ptr<KavriServiceBase> calledService;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onNetworkStatusChanged(bool status) override;

    void onTappedStartButton(platform::Object* sender);
    void proceed();
};

}  // namespace kavri
