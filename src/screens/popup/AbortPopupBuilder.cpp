/*
 * Fills the two abort popups with texts and handlers. The handlers made here capture the builder
 * through shared_from_this, so the abort action and the cancel flag are read at tap time. A flag
 * set after building still counts.
 */
#include "screens/popup/AbortPopupBuilder.hpp"

#include "theme/KavriTextService.hpp"

namespace kavri {

using Keys = KavriTextService::Keys;

AbortPopupBuilder::AbortPopupBuilder(AbortAction abort) : abort_(std::move(abort)) {}

void AbortPopupBuilder::setEnableSendAPICancel(bool enableSendAPICancel) {
    enableSendAPICancel_ = enableSendAPICancel;
}

std::shared_ptr<PopupViewController> AbortPopupBuilder::buildNormaAbortPopup(
    std::function<void()> actionButtonClickHandler) {
    auto& texts = KavriTextService::shared();
    auto popup = std::make_shared<PopupViewController>();
    popup->setTitles(texts.text(Keys::kavri_platform_abort_message), texts.text(Keys::kavri_platform_abort_abortButton),
                     texts.text(Keys::kavri_platform_abort_cancelAbortButton));
    // A caller's handler replaces the abort entirely; the router, for example, opens the reason
    // popup instead.
    if (actionButtonClickHandler) {
        popup->actionButtonClickHandler = std::move(actionButtonClickHandler);
    } else {
        popup->actionButtonClickHandler = [self = shared_from_this()] {
            // An empty abort action makes the tap do nothing.
            if (self->abort_) self->abort_(std::nullopt, self->enableSendAPICancel_);
        };
    }
    return popup;
}

std::shared_ptr<AbortReasonPopupViewController> AbortPopupBuilder::buildReasonAbortPopup() {
    auto popup = std::make_shared<AbortReasonPopupViewController>();
    popup->actionButtonClickHandler = [self = shared_from_this()](std::optional<ReasonItem> reason) {
        if (self->abort_) self->abort_(reason, self->enableSendAPICancel_);
    };
    return popup;
}

}  // namespace kavri
