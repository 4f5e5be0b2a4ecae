/*
 * Builds and registers the layout of the face-liveness bottom card, wires its title and button
 * slot into the owning view, and styles the title once the base card has initialised.
 */
#include "screens/ident_view/face/vendor/KavriTitleFacetecBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

/// The title at the top, the button slot at the bottom; spare height opens between them.
std::vector<std::shared_ptr<platform::View>> buildTitleFacetecBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto title = nib_layout::centredText(*content, 20);
    auto slot = nib_layout::place(*content, std::make_shared<platform::View>());
    nib_layout::pinSides(*slot, *content, 0);
    // The slot has a fixed height and is pinned 10 points above the bottom. Its top may only sit
    // 10 or more points below the title, so any extra height opens between the title and the slot.
    platform::LayoutConstraint::activate(
        {title->topAnchor().constraint(content->topAnchor(), 20),
         slot->topAnchor().constraintGreaterThanOrEqual(title->bottomAnchor(), 10),
         slot->bottomAnchor().constraint(content->bottomAnchor(), -10),
         slot->heightAnchor().constraint(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT +
                                         KavriTitleFacetecBottomView::SUBVIEW_BOTTOM_PADDING)});
    // Outlets are filled only when the owner is this card type; for any other owner the views are
    // returned unwired.
    if (auto* view = dynamic_cast<KavriTitleFacetecBottomView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
        view->bottomView = slot;
    }
    return {content};
}

// Registers the layout by name during static initialisation; the comma expression only gives the
// registration a variable to run in.
const bool titleFacetecBottomViewRegistered =
    (platform::Nib::registerNib("KavriTitleFacetecBottomView", buildTitleFacetecBottomViewLayout), true);

}  // namespace

void KavriTitleFacetecBottomView::initCommon() {
    // The base initialisation runs first, and the title style is then applied over it.
    KavriRoundedBottomView::initCommon();
    titleView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    titleView->setFont(FontFaces::toFont(FontFace::Bold, UIScreenExtension::isSmallPhoneScreen() ? 22 : 24));
}

void KavriTitleFacetecBottomView::setTitle(std::optional<std::string> title) {
    nib_layout::setText(title_, std::move(title), titleView);
}

void KavriTitleFacetecBottomView::addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height) {
    nib_layout::centreInSlot(*bottomView, subView, height, SUBVIEW_BOTTOM_PADDING);
}

}  // namespace kavri
