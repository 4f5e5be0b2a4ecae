/*
 * Helpers shared by the additional-document screens: text keys built from the document type, the
 * card's hole shape, and a captured bitmap turned into an image.
 */
#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"

#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

std::string AdditionalDocumentScreens::documentText(const std::string& suffix) {
    return KavriTextService::shared().text(textKeyPrefix + KavriStartDocumentComponentService::typeOfDocument() +
                                           suffix);
}

void AdditionalDocumentScreens::shapeHole(KavriTransparentCardView& card, DocumentComponentType type) {
    // Mask height 0 for the licence; otherwise the mask's width, giving a square hole.
    card.customizedMaskHeight = type == DocumentComponentType::DRIVER_LICENSE ? 0 : card.maskRect().width();
    card.setNeedsDisplay();
}

std::shared_ptr<platform::Image> AdditionalDocumentScreens::imageOf(const platform::BitmapPtr& photo) {
    if (!photo) return nullptr;
    // Columns and rows of the RGBA matrix give the width and height, kept at the photo's scale.
    const cv::Mat rgba = photo->rgba();
    return platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data, photo->scale());
}

}  // namespace kavri
