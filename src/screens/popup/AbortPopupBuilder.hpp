#pragma once

#include <functional>
#include <memory>

#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/popup/AbortAction.hpp"
#include "screens/popup/PopupViewController.hpp"

namespace kavri {

/// Makes the abort popup and the abort-reason popup and binds them to the session's abort with
/// the caller's choice of the REST cancel call. The handlers it installs hold the builder, so
/// the flag is still there when the user taps. Make it with std::make_shared. Main queue only.
class AbortPopupBuilder : public std::enable_shared_from_this<AbortPopupBuilder> {
public:
    explicit AbortPopupBuilder(AbortAction abort = sessionAbort());

    /// Whether the abort also makes the REST cancel call.
    void setEnableSendAPICancel(bool enableSendAPICancel);

    /// The abort question; its left button runs `actionButtonClickHandler` or, without one,
    /// aborts at once without a reason.
    std::shared_ptr<PopupViewController> buildNormaAbortPopup(std::function<void()> actionButtonClickHandler = nullptr);
    /// The abort-reason popup, whose handler aborts with the reason the user gave (or none).
    std::shared_ptr<AbortReasonPopupViewController> buildReasonAbortPopup();

private:
    AbortAction abort_;
    bool enableSendAPICancel_ = false;
};

}  // namespace kavri
