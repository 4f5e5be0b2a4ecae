#pragma once

#include <memory>
#include <string>

#include "screens/components/KavriLottieButton.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieBaseManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/ScreenStateObserver.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// The user-taken selfie's capture screen: the live front camera picture in the face oval and a
/// card with the capture button. A tap asks the face-comparison service for the next frame;
/// once the picture waits for review (WAITING_FOR_INPUT) the screen closes (its composite when
/// it is a child). The screen follows the service only from the first tap of a showing to its
/// clean-up. Main queue only.
class KavriSelfieTakePictureManualOverlayView : public KavriSelfieBaseManualOverlayView<KavriTitleMessageBottomView> {
public:
    using FaceComparisonServiceObserver = ScreenStateObserver<KavriSelfieTakePictureManualOverlayView>;

    explicit KavriSelfieTakePictureManualOverlayView(std::shared_ptr<KavriFaceComparisonService> faceComparisonService);
    ~KavriSelfieTakePictureManualOverlayView() override;

    std::shared_ptr<KavriLottieButton> captureButton;
    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<FaceComparisonServiceObserver> serviceObserver;
    /// Found in a capture label that fell back to its key.
    const std::string captureKey = "_label_capture";

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;

    void onTappedCaptureButton(platform::Object* sender);
    /// A picture waiting for review closes the screen.
    void followServiceState(ServiceState state);

private:
    void stopObserving();
};

}  // namespace kavri
