/*
 * Builds a one-line status strip. configure makes the icon and message label once, sized from the
 * bounds at construction, and setStyle then fills them for the current state. setState stores the
 * state and reapplies the style. Each time the style is applied, the background colour, the tinted
 * icon and the text are read from the theme again.
 */
#include "screens/components/KavriErrorMessageView.hpp"

#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

using Role = KavriStyle::Color;

KavriErrorMessageView::KavriErrorMessageView(const platform::Rect& frame) : platform::View(frame) {
    configure();
}

void KavriErrorMessageView::configure() {
    const auto bounds = this->bounds();
    // Example: bounds of 375 by 50 put the icon at x 30 and y 15, so the 20-point icon is centred
    // vertically.
    icon_ = std::make_shared<platform::ImageView>(
        platform::Rect{iconLeftMargin, (bounds.height() - iconSize.height) / 2, iconSize.width, iconSize.height});
    icon_->autoresizingMask = platform::flexibleTopMargin;
    addSubview(icon_);

    // The message ends the margin before the right edge.
    const double messageX = icon_->frame().maxX() + messageMargin;
    // Continuing the example: messageX is 30 + 20 + 15 = 65, the label sits at y 17 and is 375 −
    // 65 − 15 = 295 wide, and flexibleWidth lets that width follow later width changes.
    message_ = std::make_shared<platform::Label>(platform::Rect{
        messageX, (bounds.height() - messageHeight) / 2, bounds.width() - messageX - messageMargin, messageHeight});
    message_->setFont(FontFaces::toFont(FontFace::Regular, 14));
    message_->setTextColor(KavriStyle::color(Role::White));
    message_->setNumberOfLines(1);
    message_->setLineBreakMode(platform::LineBreakMode::byTruncatingTail);
    message_->setTextAlignment(platform::TextAlignment::left);
    message_->autoresizingMask = platform::flexibleTopMargin | platform::flexibleWidth;
    addSubview(message_);

    setStyle(state_);
}

void KavriErrorMessageView::setState(State state) {
    state_ = state;
    setStyle(state_);
}

void KavriErrorMessageView::setStyle(State state) {
    using Keys = KavriTextService::Keys;
    const bool error = state == State::error;
    setBackgroundColor(KavriStyle::color(error ? Role::Error : Role::Primary));
    UIImageViewExtension::loadStyledImage(*icon_, error ? "KAVRI_Cross" : "KAVRI_DropDown_Arrow", Role::White);
    message_->setText(KavriTextService::shared().text(error
                                                          ? Keys::kavri_platform_component_error_message_view_error
                                                          : Keys::kavri_platform_component_error_message_view_warning));
}

}  // namespace kavri
