/*
 * Extends the title-and-message card with a primary button, added to its bottom slot during
 * initCommon. Taps are passed through onTappedActionButton to the onTappedAction callback when one
 * is set. Because initCommon calls shared_from_this, the card must already be owned by a
 * shared_ptr.
 */
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"

namespace kavri {

void KavriPrimaryActionTitleMessageBottomView::initCommon() {
    KavriTitleMessageBottomView::initCommon();
    actionButton = std::make_shared<KavriPrimaryButton>(platform::Rect{});
    std::weak_ptr<KavriPrimaryActionTitleMessageBottomView> weakSelf =
        std::static_pointer_cast<KavriPrimaryActionTitleMessageBottomView>(shared_from_this());
    // The handler captures the card weakly, since the card holds the button; a strong capture
    // would keep both alive.
    actionButton->addTarget(
        this,
        [weakSelf](platform::Control& sender) {
            if (auto self = weakSelf.lock()) self->onTappedActionButton(sender);
        },
        platform::touchUpInside);
    addViewAtBottom(actionButton, SUBVIEW_BOTTOM_HEIGHT);
}

void KavriPrimaryActionTitleMessageBottomView::setActionMessage(std::optional<std::string> actionMessage) {
    actionMessage_ = std::move(actionMessage);
    // Only the normal state gets the title; the other states are left as they are.
    if (actionButton) actionButton->setTitle(actionMessage_, platform::stateNormal);
}

void KavriPrimaryActionTitleMessageBottomView::onTappedActionButton(platform::Control& sender) {
    if (onTappedAction) onTappedAction(sender);
}

}  // namespace kavri
