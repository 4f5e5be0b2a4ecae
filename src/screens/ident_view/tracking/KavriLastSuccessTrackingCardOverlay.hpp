#pragma once

#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"

namespace kavri {

/// A still card that shows the last tracked geometry with all four corners lit in the
/// confirmation colour (under the success card of the reading and security steps).
class KavriLastSuccessTrackingCardOverlay : public KavriBaseCardViewOverlay {
public:
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
};

}  // namespace kavri
