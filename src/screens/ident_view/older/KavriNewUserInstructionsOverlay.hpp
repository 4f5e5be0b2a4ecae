#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/LayoutConstraint.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/KavriNewUserInstructionsView.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

/// An instruction banner near the bottom of the camera picture: one instruction card with a text for
/// each of its four states, a progress countdown of `progressDuration` seconds (the scanning
/// sweep instead when there is none) and a check mark for success. The overlay is the card's
/// delegate: a finished countdown closes it; subclasses hear the countdown through
/// onCountedDown() and onProgressBarUpdated().
///
/// The banners of a step follow its service through observeStep(): SUCCESS shows the success
/// style and closes the banner SUCCESS_ICON_DISPLAY_TIME seconds later, FAILURE closes it at once.
///
/// Each createView() builds a new card in the normal state. cleanup() stops the card's progress
/// and sweep, stops listening to it and to the step, and ends the pending delayed close, so
/// nothing of a showing reaches the banner after it was taken off. Main queue only.
class KavriNewUserInstructionsOverlay : public KavriOverlayView, public KavriNewUserInstructionsViewDelegate {
public:
    /// Hands the step service's states to the banner on the main queue; holds it weakly and does
    /// nothing once it was itself released.
    class ServiceObserver : public ServiceStateObserver, public std::enable_shared_from_this<ServiceObserver> {
    public:
        explicit ServiceObserver(std::weak_ptr<KavriNewUserInstructionsOverlay> overlay)
            : overlay(std::move(overlay)) {}
        const std::weak_ptr<KavriNewUserInstructionsOverlay> overlay;
        void update(const ServiceState& key) override;
    };

    static constexpr double DEFAULT_SUCCESS_ICON_DISPLAY_TIME = 1.0;

    KavriNewUserInstructionsOverlay(std::string normalText, std::string highlightedText, std::string processingText,
                                    std::string successText, std::optional<float> progressDuration);

    // Outlets.
    std::weak_ptr<KavriNewUserInstructionsView> instructionsView;
    /// The least distance of the card from the top of the safe area; kept for hosts that move
    /// the banner.
    std::weak_ptr<platform::LayoutConstraint> backgroundTopConstraint;

    std::string normalText;
    std::string highlightedText;
    std::string processingText;
    std::string successText;
    std::optional<float> progressDuration;
    /// The observer of the current showing's step; none outside a showing.
    std::shared_ptr<ServiceObserver> serviceObserver;
    double SUCCESS_ICON_DISPLAY_TIME = DEFAULT_SUCCESS_ICON_DISPLAY_TIME;

    ~KavriNewUserInstructionsOverlay() override;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;

    /// Closes the banner as close() does.
    void finish() override;
    void onCountedDown() override {}
    void onProgressBarUpdated(float, float) override {}

protected:
    /// Puts the card into `state` with that state's style; nothing without a card.
    void setCardState(KavriNewUserInstructionsView::UserInstructionState state);
    /// Starts the sweep unless it runs; the progress bar hides and the scanning track shows.
    void showScanning();
    /// Observes `service` until the clean-up, replacing an earlier observation.
    void observeStep(const std::shared_ptr<KavriServiceBase>& service);
    /// The reaction to one state of the observed step.
    void followStepState(ServiceState state);

private:
    void stopObservingStep();
    /// Stops the card's progress and sweep.
    void stopCard();

    std::shared_ptr<KavriServiceBase> observedService;
    /// Counts createView() and cleanup() calls; a delayed close runs only while it is unchanged.
    uint64_t showing = 0;
};

}  // namespace kavri
