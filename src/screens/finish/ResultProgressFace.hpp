#pragma once

#include <memory>

#include "platform/ui/Label.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/View.hpp"
#include "screens/components/AnimatedImage.hpp"

namespace kavri {

class KavriOverlayView;

/// The "sending results" face that the result overlays share: a header, the loading indicator
/// and a waiting text, centred in their container.
struct ResultProgressFace {
    std::shared_ptr<platform::Label> header;
    std::shared_ptr<AnimatedImage> imageProgress;
    std::shared_ptr<platform::TextView> waitingMessageTextView;

    /// Lays the face out inside `container` (a layout builder's part).
    static ResultProgressFace build(platform::View& container);

    /// Texts, colours and fonts (smaller on a small phone screen), then the loading indicator of
    /// `overlay` in the image's place. Missing outlets are skipped.
    static void apply(KavriOverlayView& overlay, const std::shared_ptr<platform::Label>& header,
                      const std::shared_ptr<platform::TextView>& waitingMessageTextView,
                      const std::shared_ptr<AnimatedImage>& imageProgress);
};

}  // namespace kavri
