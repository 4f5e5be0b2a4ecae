#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// The verified selfie: the user-taken road's success screen with the kept picture, or the
/// automatic road's success oval, chosen anew at every createView(). No close control, no
/// observer: the presenter takes it away after its time. Main queue only.
class KavriSelfieSuccessCompositeOverlayView : public KavriCompositeOverlay {
public:
    explicit KavriSelfieSuccessCompositeOverlayView(std::shared_ptr<KavriFaceComparisonService> service);

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
