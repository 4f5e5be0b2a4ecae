#pragma once

#include "screens/ident_view/base_overlay/KavriBaseBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriUserFeedbackView.hpp"

namespace kavri {

/// The bottom-view overlay of a feedback card; the bottom-card form of a server feedback
/// message builds on it.
class KavriUserFeedbackOverlay : public KavriBaseBottomViewOverlay<KavriUserFeedbackView> {};

}  // namespace kavri
