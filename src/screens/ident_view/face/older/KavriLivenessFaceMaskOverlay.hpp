#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/StackView.hpp"
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "screens/ident_view/face/selfie/ScreenStateObserver.hpp"

namespace kavri {

/// The earlier head-turn screen: the face oval and its card with one arrow, left or right, beside
/// the oval (the configured arrow animations over the arrow images when both are stored). It
/// follows its step service for a hidden activity indicator, and hides its card while a server
/// message is on screen. Every observation is removed at clean-up and at destruction.
/// Main queue only.
class KavriLivenessFaceMaskOverlay : public KavriFaceMaskOverlay {
public:
    using LivenessServiceObserver = ScreenStateObserver<KavriLivenessFaceMaskOverlay>;

    KavriLivenessFaceMaskOverlay(bool isLeft, std::string image, std::optional<std::string> headerTitle,
                                 std::string instructions, bool isSuccess, bool shouldAnimate);
    ~KavriLivenessFaceMaskOverlay() override;

    // Outlets.
    std::weak_ptr<platform::ActivityIndicatorView> indicatorView;
    std::weak_ptr<platform::Label> headerTitleView;
    std::weak_ptr<platform::StackView> stackImageView;
    std::weak_ptr<platform::ImageView> arrowLeft;
    std::weak_ptr<platform::ImageView> arrowRight;

    const bool isLeft;
    /// Kept for hosts; the screen shows an empty header.
    const std::optional<std::string> headerTitle;
    std::shared_ptr<LivenessServiceObserver> serviceObserver;
    std::weak_ptr<KavriServiceBase> service;
    std::shared_ptr<platform::AnimationView> arrowLottieLeft;
    std::shared_ptr<platform::AnimationView> arrowLottieRight;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    void updateIndicator(ServiceState serviceState);
    void followServiceState(ServiceState state) { updateIndicator(state); }
    void showNewMessageView();
    void hideMessageView();

private:
    void stopObserving();
};

}  // namespace kavri
