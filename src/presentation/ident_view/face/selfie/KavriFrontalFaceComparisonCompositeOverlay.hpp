#pragma once

#include <memory>

#include "presentation/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// A selfie composite that chooses its children anew at every createView() and, from then to its
/// clean-up, follows the face-comparison service: a picture waiting for review or a verified one
/// takes it away (its children's views at once, then the presenter's removal when it is
/// registered; a nested composite has no presenter). Main queue only.
class KavriFaceComparisonFollowingComposite : public KavriCompositeOverlay {
public:
    /// Hands the states to the composite on the main queue; holds it weakly.
    class FaceComparisonServiceObserver : public ServiceStateObserver {
    public:
        explicit FaceComparisonServiceObserver(std::weak_ptr<KavriFaceComparisonFollowingComposite> overlay)
            : overlay(std::move(overlay)) {}
        void update(const ServiceState& key) override;
        const std::weak_ptr<KavriFaceComparisonFollowingComposite> overlay;
    };

    explicit KavriFaceComparisonFollowingComposite(std::shared_ptr<KavriFaceComparisonService> faceComparisonService);
    ~KavriFaceComparisonFollowingComposite() override;

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<FaceComparisonServiceObserver> serviceObserver;

    /// The children for the configuration of this showing, their views, then the observation.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;

protected:
    /// Fills the emptied child list.
    virtual void addChildren() = 0;

private:
    void leave();
    void stopObserving();
};

/// The frontal picture of the selfie step with the close control: the user-taken road's capture
/// screen, or the automatic road's face oval with its scanning card.
class KavriFrontalFaceComparisonCompositeOverlay : public KavriFaceComparisonFollowingComposite {
public:
    using KavriFaceComparisonFollowingComposite::KavriFaceComparisonFollowingComposite;

protected:
    void addChildren() override;
};

}  // namespace kavri
