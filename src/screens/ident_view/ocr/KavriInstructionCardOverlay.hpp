#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"
#include "screens/ident_view/design_info/CardDesignInfo.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriServiceBase;

/// An instruction step shown as a card: the card hole with an instruction animation in it, and a
/// bottom card with a title, a message and one action button. The button makes the instruction
/// service send its request; without a connection to the server it sends nothing, disables the
/// button and shows the no-connection popup. The button stays disabled while the service runs
/// and follows the connection while the card is up. Main queue only.
class KavriInstructionCardOverlay
    : public KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView> {
public:
    KavriInstructionCardOverlay(std::string fileOrUrlImage, std::optional<std::string> title,
                                std::optional<std::string> message, std::optional<std::string> actionMessage,
                                std::optional<CardDesignInfo> designInfo, bool isAnimationLoop);
    ~KavriInstructionCardOverlay() override;

    const std::optional<std::string> title;
    const std::optional<std::string> message;
    const std::optional<std::string> actionMessage;

    /// The animation view in the card, made anew on every show.
    std::shared_ptr<platform::AnimationView> introImageView;
    /// The service of the last show.
    std::shared_ptr<KavriServiceBase> calledService;
    /// Where the animation's drawn card lies in the animation; none puts the animation in the hole.
    std::optional<CardDesignInfo> designCardInfo;
    /// A bundle animation name or a URL; empty shows no animation.
    std::string fileOrUrlImage;
    bool isAnimationLoop;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Stops following the service and the server messages.
    void cleanup() override;
    void onNetworkStatusChanged(bool status) override;

    /// The action button was tapped, before proceed(); subclasses record it.
    virtual void onTappedAction();
    /// Fades the animation out, then sends the step's request while connected, else shows the
    /// no-connection popup; the button is disabled either way.
    virtual void proceed();
    void fadeOutIntroImage(double withDuration);
    /// Enabled at alpha 1, disabled at alpha 0.3.
    void setEnabledState(bool enabledState);

protected:
    /// The card view of the current root view.
    std::shared_ptr<KavriTransparentCardView> cardView() const;

private:
    class ServiceObserver;
    void showAnimation(std::shared_ptr<platform::LottieAnimation> animation);
    void stopObservingService();
    std::shared_ptr<ServiceObserver> serviceObserver;
    std::shared_ptr<KavriServiceBase> observedService;
    /// Counts showings and clean-ups (main queue): an asynchronous answer (a service change, the
    /// loaded animation) is applied only in the showing that asked for it.
    uint64_t showing = 0;
};

}  // namespace kavri
