#pragma once

#include <memory>

#include "screens/ident_view/base_view/KavriMessageBottomView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieBaseManualOverlayView.hpp"

namespace kavri {

class KavriFaceComparisonService;

/// The verified selfie: the kept picture behind the highlighted face mask, the check mark and
/// the success card. It follows nothing. Main queue only.
class KavriSelfieSuccessManualOverlayView : public KavriSelfieBaseManualOverlayView<KavriSuccessMessageBottomView> {
public:
    explicit KavriSelfieSuccessManualOverlayView(std::shared_ptr<KavriFaceComparisonService> faceComparisonService);

    const std::shared_ptr<KavriFaceComparisonService> faceComparisonService;

    bool shouldShowCheckedMark() const override { return true; }
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
