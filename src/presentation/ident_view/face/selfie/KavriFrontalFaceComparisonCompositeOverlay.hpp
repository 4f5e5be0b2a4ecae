#pragma once

#include <memory>

#include "presentation/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// The frontal picture of the selfie step with the close control: the user-taken road's capture
/// screen, or the automatic road's face oval with its scanning card, chosen anew at every
/// createView(). From its creation to its clean-up it follows the face-comparison service: a
/// picture waiting for review or a verified one takes the composite away (its children's views
/// at once, then the presenter's removal when it is registered). Main queue only.
class KavriFrontalFaceComparisonCompositeOverlay : public KavriCompositeOverlay {
public:
    /// Hands the states to the composite on the main queue; holds it weakly.
    class FaceComparisonServiceObserver : public ServiceStateObserver {
    public:
        explicit FaceComparisonServiceObserver(std::weak_ptr<KavriFrontalFaceComparisonCompositeOverlay> overlay)
            : overlay(std::move(overlay)) {}
        void update(const ServiceState& key) override;
        const std::weak_ptr<KavriFrontalFaceComparisonCompositeOverlay> overlay;
    };

    explicit KavriFrontalFaceComparisonCompositeOverlay(
        std::shared_ptr<KavriFaceComparisonService> faceComparisonService);
    ~KavriFrontalFaceComparisonCompositeOverlay() override;

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<FaceComparisonServiceObserver> serviceObserver;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;

private:
    void stopObserving();
};

/// Takes `composite` away as the selfie composites do when their step moved on: every child's
/// view leaves its superview, then the presenter, when there is one, removes the composite.
void removeSelfieComposite(KavriCompositeOverlay& composite);

}  // namespace kavri
