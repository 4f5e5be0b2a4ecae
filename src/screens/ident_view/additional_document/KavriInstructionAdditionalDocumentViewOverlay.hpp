#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriMessageButtonBottomView.hpp"

namespace kavri {

class KavriStartDocumentComponentService;

/// The instruction before an additional document is photographed: an animation of the expected
/// document in the card hole (square for every kind but the driving licence), a message and a
/// start button. Showing it readies the camera (the service's proceed()); the start button sends
/// the instruction's request and slides the screen away while the channel is up, and otherwise
/// sends nothing, dims the button and shows the no-connection popup. The button follows the
/// connection. Main queue only.
class KavriInstructionAdditionalDocumentViewOverlay
    : public KavriBaseCardWithBottomViewOverlay<KavriMessageButtonBottomView> {
public:
    /// Suffix of the message key of a document type the device does not know.
    static constexpr const char* messageKey = ".instruction.message";

    explicit KavriInstructionAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService);

    /// Tells the document's kind.
    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    /// The animation view in the card, made anew on every show.
    std::shared_ptr<platform::AnimationView> introImageView;
    /// The service of the last show.
    std::shared_ptr<KavriServiceBase> calledService;

    /// Connects the start button.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    void onNetworkStatusChanged(bool status) override;

    /// Puts the document kind's animation in the card, and its message in the bottom card.
    void addInstructionImageView();
    void onTappedContinueButton(platform::Object* sender);
    /// Sends the instruction's request and closes while connected; else the no-connection path.
    void proceed();
    /// Enabled at alpha 1, disabled at alpha 0.3.
    void setEnabledState(bool enabledState);

    /// The animation source chosen at the last show; none when the kind has none.
    const std::optional<std::string>& instructionAnimationSource() const { return animationSource; }

private:
    std::optional<std::string> animationSource;
    /// Counts showings and clean-ups: a loaded animation is applied only in the showing that
    /// asked for it.
    uint64_t showing = 0;
};

}  // namespace kavri
