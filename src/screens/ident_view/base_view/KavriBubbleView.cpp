/*
 * Builds the hint bubble's layout and styles it. The builder is registered under the name
 * "KavriBubbleView" during static initialisation. It makes an icon and a multiline centred label,
 * and hands them to the owner's outlets together with two alternative leading-edge constraints for
 * the text. initCommon dereferences contentView and titleView without a check, so it relies on the
 * builder having filled them. setIconHidden later swaps the two constraints, so the text uses the
 * icon's room while the icon is hidden.
 */
#include "screens/ident_view/base_view/KavriBubbleView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

/// The icon at the left, the text centred in the rest (in the whole bubble while the icon is
/// hidden); the text sets the height.
std::vector<std::shared_ptr<platform::View>> buildBubbleViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto icon = place(*content, std::make_shared<platform::ImageView>());
    auto title = place(*content, std::make_shared<platform::Label>());
    UIImageViewExtension::loadStyledImage(*icon, "KAVRI_Warning", KavriStyle::Color::Message);
    icon->contentMode = platform::ContentMode::scaleAspectFit;
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::center);
    // Of the two leading constraints, only besideIcon is activated below; alone stays inactive
    // until setIconHidden(true) swaps them.
    auto besideIcon = title->leadingAnchor().constraint(icon->trailingAnchor(), 10);
    auto alone = title->leadingAnchor().constraint(content->leadingAnchor(), 15);
    // The icon is 24x24, 15 in from the leading edge and vertically centred. Because the title is
    // centred with at least 12 above it, the bubble is at least the text height plus 24 tall.
    platform::LayoutConstraint::activate({icon->leadingAnchor().constraint(content->leadingAnchor(), 15),
                                          icon->widthAnchor().constraint(24), icon->heightAnchor().constraint(24),
                                          icon->centerYAnchor().constraint(content->centerYAnchor()), besideIcon,
                                          title->trailingAnchor().constraint(content->trailingAnchor(), -15),
                                          title->topAnchor().constraintGreaterThanOrEqual(content->topAnchor(), 12),
                                          title->centerYAnchor().constraint(content->centerYAnchor())});
    // For any other owner type the outlets stay unset, but the content view is still returned.
    if (auto* view = dynamic_cast<KavriBubbleView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
        view->iconView = icon;
        view->titleBesideIcon = besideIcon;
        view->titleAlone = alone;
    }
    return {content};
}

// The comma operator runs the registration while this file's statics are initialised; the bool
// only exists to hold that call.
const bool bubbleViewRegistered = (platform::Nib::registerNib("KavriBubbleView", buildBubbleViewLayout), true);

}  // namespace

void KavriBubbleView::initCommon() {
    KavriRoundedView::initCommon();
    contentView->setBackgroundColor(platform::Color::white(backgroundGray, bubbleBackgroundAlpha));
    layer()->cornerRadius = bubbleCornerRadius;
    titleView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    // The text size is 18 on a small phone screen and 22 otherwise.
    titleView->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 22));
}

void KavriBubbleView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), titleView);
}

void KavriBubbleView::setIconHidden(std::optional<bool> hidden) {
    isIconHidden_ = hidden;
    // The value is stored first. With no value, or before the icon outlet exists, no view or
    // constraint is touched.
    if (!hidden || !iconView) return;
    iconView->setHidden(*hidden);
    // The text takes the icon's room, so it stays centred in the bubble.
    if (titleBesideIcon && titleAlone) {
        titleBesideIcon->setActive(!*hidden);
        titleAlone->setActive(*hidden);
    }
}

}  // namespace kavri
