#pragma once

#include <memory>

#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTwoBottomActionsView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieBaseManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/ScreenStateObserver.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// The review of the selfie the user took: the picture behind the face mask, a card with redo
/// and keep. Redo drops the picture and closes; keep sends it, busy (loading animation, both
/// buttons disabled) until the verdict: a picture to take again or a verified one closes the
/// screen, the waits in between keep it with its buttons disabled. The screen follows the
/// service only from a keep to its clean-up. With `isShowLoading` it starts busy. Main queue only.
class KavriSelfiePreviewManualOverlayView : public KavriSelfieBaseManualOverlayView<KavriTitleMessageBottomView> {
public:
    using FaceComparisonServiceObserver = ScreenStateObserver<KavriSelfiePreviewManualOverlayView>;

    KavriSelfiePreviewManualOverlayView(std::shared_ptr<KavriFaceComparisonService> faceComparisonService,
                                        bool isShowLoading);
    ~KavriSelfiePreviewManualOverlayView() override;

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<KavriTwoBottomActionsView> bottomActionsView;
    std::shared_ptr<FaceComparisonServiceObserver> serviceObserver;
    const bool isShowLoading;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;

    void onTappedRedoButton(platform::Object* sender);
    void onTappedKeepPhotoButton(platform::Object* sender);
    /// What a state of the service does to the screen after a keep.
    void followServiceState(ServiceState state);

private:
    void setButtonsEnabled(bool enabled);
    void stopObserving();
};

}  // namespace kavri
