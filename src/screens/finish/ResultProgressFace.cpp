/*
 * Lays out and styles the shared "sending results" face. build places a header, an animated image
 * and a read-only text view in a container and ties them to the container's centre. apply then
 * sets texts, colours and fonts and hands the image to the overlay's loading view. Keeping layout
 * and styling apart lets each layout builder create the face while its overlay's createView styles
 * the resulting outlets.
 */
#include "screens/finish/ResultProgressFace.hpp"

#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

// Side of the square loading indicator, in points.
constexpr double kIndicatorSize = 100;

}  // namespace

ResultProgressFace ResultProgressFace::build(platform::View& container) {
    using nib_layout::place;
    // Aggregate initialisation follows the field order of header, imageProgress,
    // waitingMessageTextView. Reordering the fields would silently swap these values.
    ResultProgressFace face{nib_layout::centredText(container, 24), place(container, std::make_shared<AnimatedImage>()),
                            place(container, std::make_shared<platform::TextView>())};
    face.imageProgress->contentMode = platform::ContentMode::scaleAspectFit;
    face.waitingMessageTextView->isEditable = false;
    face.waitingMessageTextView->textAlignment = platform::TextAlignment::center;
    face.waitingMessageTextView->setBackgroundColor(platform::Color::clear());
    nib_layout::pinSides(*face.waitingMessageTextView, container, 24);
    // Only the indicator is pinned to the container's centre. The header's bottom sits 32 points
    // above it and the waiting text starts 24 points below, so the group is centred on the
    // indicator rather than on its full height.
    platform::LayoutConstraint::activate(
        {face.imageProgress->widthAnchor().constraint(kIndicatorSize),
         face.imageProgress->heightAnchor().constraint(kIndicatorSize),
         face.imageProgress->centerXAnchor().constraint(container.centerXAnchor()),
         face.imageProgress->centerYAnchor().constraint(container.centerYAnchor()),
         face.header->bottomAnchor().constraint(face.imageProgress->topAnchor(), -32),
         face.waitingMessageTextView->topAnchor().constraint(face.imageProgress->bottomAnchor(), 24)});
    return face;
}

void ResultProgressFace::apply(KavriOverlayView& overlay, const std::shared_ptr<platform::Label>& header,
                               const std::shared_ptr<platform::TextView>& waitingMessageTextView,
                               const std::shared_ptr<AnimatedImage>& imageProgress) {
    using Keys = KavriTextService::Keys;
    auto& texts = KavriTextService::shared();
    // A small phone screen takes 2 points off both fonts: the header drops from 24 to 22 and the
    // waiting text from 18 to 16.
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    if (header) {
        header->setText(texts.text(Keys::kavri_platform_sendingResults_header));
        header->setTextColor(KavriStyle::color(KavriStyle::Color::Primary_Header));
        header->setFont(FontFaces::toFont(FontFace::Bold, small ? 22 : 24));
    }
    if (waitingMessageTextView) {
        waitingMessageTextView->setText(texts.text(Keys::kavri_platform_FinishIdent_sendingResult));
        waitingMessageTextView->sizeToFit();
        waitingMessageTextView->isScrollEnabled = false;
        waitingMessageTextView->textColor = KavriStyle::color(KavriStyle::Color::Text);
        waitingMessageTextView->font = FontFaces::toFont(FontFace::Light, small ? 16 : 18);
    }
    // Without an image outlet no loading view is set up; the header and text are still styled.
    if (imageProgress) overlay.setupLoadingView(imageProgress, true);
}

}  // namespace kavri
