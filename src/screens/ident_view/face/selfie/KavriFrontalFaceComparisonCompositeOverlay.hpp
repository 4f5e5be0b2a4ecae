#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/ScreenStateObserver.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// A selfie composite that chooses its children anew at every createView() and, from then to its
/// clean-up, follows the face-comparison service: a picture waiting for review or a verified one
/// takes it away (its children's views at once, then the presenter's removal when it is
/// registered; a nested composite has no presenter). Main queue only.
class KavriFaceComparisonFollowingComposite : public KavriCompositeOverlay {
public:
    using FaceComparisonServiceObserver = ScreenStateObserver<KavriFaceComparisonFollowingComposite>;

    explicit KavriFaceComparisonFollowingComposite(std::shared_ptr<KavriFaceComparisonService> faceComparisonService);
    ~KavriFaceComparisonFollowingComposite() override;

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<FaceComparisonServiceObserver> serviceObserver;

    /// The children for the configuration of this showing, their views, then the observation.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void cleanup() override;
    /// A picture waiting for review or a verified one takes the composite away.
    void followServiceState(ServiceState state);

protected:
    /// Fills the emptied child list.
    virtual void addChildren() = 0;

private:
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
