/*
 * Builds the two-button row in code and registers it under its name, filling both button outlets
 * when the owner is that row. Both buttons are pinned to the content's top and bottom. The title
 * setters store a title and apply it to the matching button when that button exists.
 */
#include "screens/ident_view/base_view/KavriTwoBottomActionsView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"

namespace kavri {

namespace {

using nib_layout::place;

/// Two buttons of equal width, 10 points apart, filling the view.
std::vector<std::shared_ptr<platform::View>> buildTwoBottomActionsViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    // Both buttons take their corner radius from the height they are made with, as from a layout.
    auto first = place(*content, std::make_shared<KavriGhostButton>(
                                     platform::Rect(0, 0, 0, KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT)));
    // The primary button is made from an empty layout and given its 50-point height afterwards,
    // while the ghost button gets that height through its initial frame.
    auto second = place(*content, KavriPrimaryButton::fromLayout({}));
    second->setButtonHeight(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);
    // Equal widths with a 10-point gap: a 300-point row gives each button 145 points.
    platform::LayoutConstraint::activate({first->leadingAnchor().constraint(content->leadingAnchor()),
                                          second->leadingAnchor().constraint(first->trailingAnchor(), 10),
                                          second->trailingAnchor().constraint(content->trailingAnchor()),
                                          first->widthAnchor().constraint(second->widthAnchor()),
                                          first->topAnchor().constraint(content->topAnchor()),
                                          first->bottomAnchor().constraint(content->bottomAnchor()),
                                          second->topAnchor().constraint(content->topAnchor()),
                                          second->bottomAnchor().constraint(content->bottomAnchor())});
    if (auto* view = dynamic_cast<KavriTwoBottomActionsView*>(owner)) {
        view->contentView = content;
        view->firstButton = first;
        view->secondButton = second;
    }
    return {content};
}

const bool twoBottomActionsViewRegistered =
    (platform::Nib::registerNib("KavriTwoBottomActionsView", buildTwoBottomActionsViewLayout), true);

}  // namespace

// The title is stored even when firstButton is not set, and it is applied for the normal state
// only.
void KavriTwoBottomActionsView::setFirstButtonTitle(std::optional<std::string> title) {
    firstButtonTitle_ = std::move(title);
    if (firstButton) firstButton->setTitle(firstButtonTitle_, platform::stateNormal);
}

void KavriTwoBottomActionsView::setSecondButtonTitle(std::optional<std::string> title) {
    secondButtonTitle_ = std::move(title);
    if (secondButton) secondButton->setTitle(secondButtonTitle_, platform::stateNormal);
}

}  // namespace kavri
