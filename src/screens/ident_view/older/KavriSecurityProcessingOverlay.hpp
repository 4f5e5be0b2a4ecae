#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TextView.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriSecurityService;

/// The analysis screen of the security-feature step while the server checks the frames: a title,
/// a body text and the loading animation; the check mark on SUCCESS, then closed after
/// CHECKMARK_DISPLAY_TIME seconds; everything hidden and closed at once on FAILURE. Shown while
/// the service's countdown still runs, it closes itself 2.0 s later.
///
/// It observes the service it is shown for from onShow() to cleanup() or its destruction,
/// through an observer that holds it weakly; states are applied on the main queue. A delayed
/// close belongs to its showing and does nothing after the clean-up. Main queue only.
class KavriSecurityProcessingOverlay : public KavriOverlayView {
public:
    class ServiceObserver : public ServiceStateObserver, public std::enable_shared_from_this<ServiceObserver> {
    public:
        explicit ServiceObserver(std::weak_ptr<KavriSecurityProcessingOverlay> overlay) : overlay(std::move(overlay)) {}
        const std::weak_ptr<KavriSecurityProcessingOverlay> overlay;
        void update(const ServiceState& key) override;
    };

    static constexpr double DEFAULT_CHECKMARK_DISPLAY_TIME = 1.0;
    /// How long a screen shown during the countdown stays.
    static constexpr double COUNTDOWN_CLOSE_SECONDS = 2.0;

    explicit KavriSecurityProcessingOverlay(std::shared_ptr<KavriSecurityService> securityService);
    ~KavriSecurityProcessingOverlay() override;

    // Outlets.
    std::weak_ptr<platform::ImageView> checkmark;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::TextView> textView;
    std::weak_ptr<AnimatedImage> imageProgress;

    /// The service of the current showing.
    std::shared_ptr<KavriServiceBase> service;
    const std::shared_ptr<KavriSecurityService> securityService;
    std::shared_ptr<ServiceObserver> serviceObserver;
    double CHECKMARK_DISPLAY_TIME = DEFAULT_CHECKMARK_DISPLAY_TIME;
    bool isUsingJsonCheckMark = false;
    std::shared_ptr<platform::AnimationView> lottieCheckMarkView;
    std::shared_ptr<platform::AnimationView> lottieProgressView;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// The vector check mark when the theme has one, else the still one.
    void showCheckmark();

private:
    void apply(ServiceState state);
    void closeAfter(double seconds);
    void stopObserving();

    /// Counts createView() and cleanup() calls; a delayed close runs only while it is unchanged.
    uint64_t showing = 0;
};

}  // namespace kavri
