/*
 * Builds the progress-bar card's view tree in code and registers it under the card's name, so
 * loading that name fills the card's outlets. The tree uses the shared title, message and slot
 * skeleton, with a progress bar in the slot. The card styles its title and message with the plain
 * title-and-message card's helper. initCommon dereferences titleView and messageView, so the
 * layout must have filled them before it runs.
 */
#include "screens/ident_view/base_view/KavriProgressbarTitleMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;

/// Title and message at the top, the bar centred in a slot at the bottom.
std::vector<std::shared_ptr<platform::View>> buildProgressbarTitleMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto [title, message, slot] = nib_layout::titleMessageSlot(*content);
    auto bar = place(*slot, std::make_shared<platform::ProgressView>());
    // The bar stays 15 points in from each side of the slot. The slot is 40 points high and the
    // bar 6, centred vertically in it.
    pinSides(*bar, *slot, KavriProgressbarTitleMessageBottomView::SUBVIEW_BOTTOM_PADDING);
    platform::LayoutConstraint::activate({slot->heightAnchor().constraint(40), bar->heightAnchor().constraint(6),
                                          bar->centerYAnchor().constraint(slot->centerYAnchor())});
    // With an owner of another type, the views are still built and returned, but no outlet is set.
    if (auto* view = dynamic_cast<KavriProgressbarTitleMessageBottomView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
        view->messageView = message;
        view->bottomView = slot;
        view->progressBarView = bar;
    }
    return {content};
}

// The comma expression registers the builder during static initialisation; the bool exists only to
// make that call happen.
const bool progressbarTitleMessageBottomViewRegistered =
    (platform::Nib::registerNib("KavriProgressbarTitleMessageBottomView", buildProgressbarTitleMessageBottomViewLayout),
     true);

}  // namespace

void KavriProgressbarTitleMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    KavriTitleMessageBottomView::styleTitleAndMessage(*titleView, *messageView);
}

void KavriProgressbarTitleMessageBottomView::setTitle(std::optional<std::string> title) {
    nib_layout::setText(title_, std::move(title), titleView);
}

void KavriProgressbarTitleMessageBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

}  // namespace kavri
