#pragma once

#include <memory>
#include <string>

#include "platform/media/Bitmap.hpp"
#include "platform/ui/Image.hpp"
#include "services/KavriStartDocumentComponentService.hpp"

namespace kavri {

class KavriTransparentCardView;

/// What the additional-document screens share. Main queue only.
struct AdditionalDocumentScreens {
    /// Prefix of the server texts that depend on the component's document type.
    static constexpr const char* textKeyPrefix = "kavri.platform.documentcapture.v2.";

    /// The server text under the prefix, the last reply's document type as sent, and `suffix`;
    /// the composed key itself when the table has no entry for it.
    static std::string documentText(const std::string& suffix);
    /// Every kind but the driving licence is photographed in a square hole as wide as the card's;
    /// the licence keeps the card shape. Redraws the mask.
    static void shapeHole(KavriTransparentCardView& card, DocumentComponentType type);
    /// The photo as an image for an image view; none without one.
    static std::shared_ptr<platform::Image> imageOf(const platform::BitmapPtr& photo);
};

}  // namespace kavri
