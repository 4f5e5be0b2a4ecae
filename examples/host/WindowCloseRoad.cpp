#include "WindowCloseRoad.hpp"

#include "ScriptedUser.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::host {
namespace {

using Outcome = CloseRoadAnswer::Outcome;

/// The close on the reason page of the cancel's reason popup: the person confirmed the cancel
/// already, and the popup's own close would let the identification go on. The popup's submit
/// takes what is chosen (and typed), and the thank-you page that a chosen reason brings is
/// finished at once, so one close ends the session. Where a reason must be chosen and the submit
/// takes none yet, the close is refused with what is missing.
CloseRoadAnswer submitReason(const AbortReasonPopupViewController& popup,
                             const std::function<void(const std::string&)>& say) {
    const auto submit = popup.submitAndAbortIdentButton.lock();
    if (submit && submit->isInMotion()) return {Outcome::screenMoving, {}};
    if (submit && !submit->isEnabled()) {
        const std::string reason = popup.selectedReasonIndex() < 0 ? "choose a reason first" : "type a reason first";
        say("window close refused: " + reason);
        return {Outcome::refused, reason};
    }
    if (!submit || !platform::UiTestDriver::tap(submit)) {
        const std::string reason = "the reason page's submit does not answer";
        say("window close refused: " + reason);
        return {Outcome::refused, reason};
    }
    say("window close takes the reason popup's submit");
    const auto finish = popup.finishButton.lock();
    if (finish && platform::UiTestDriver::isVisible(*finish) && platform::UiTestDriver::tap(finish)) {
        say("window close takes the thank-you page's finish button");
    }
    return {};
}

}  // namespace

CloseRoadAnswer takeWindowCloseRoad(const platform::ViewController& home, const std::function<void()>& endHost,
                                    const std::function<void(const std::string&)>& say) {
    const auto front = frontController();
    if (!front || front.get() == &home) {
        say("window closed");
        endHost();
        return {};
    }
    if (const auto* reasons = dynamic_cast<const AbortReasonPopupViewController*>(front.get())) {
        const auto thanks = reasons->thankYouView.lock();
        if (thanks && thanks->isHidden()) return submitReason(*reasons, say);
    }
    // Every close control of the framework carries the close label; the front-most one that
    // shows. The last screens have no way out but their one button, which ends the session.
    const std::string label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close);
    const std::pair<std::function<bool(const platform::View&)>, const char*> waysOut[] = {
        {[&](const platform::View& view) { return view.accessibilityLabel == label; },
         "window close takes the close control"},
        {[](const platform::View& view) {
             return view.accessibilityIdentifier == "KavriFinishOverlay.buttonClose" ||
                    view.accessibilityIdentifier == "KavriResultOverlay.buttonOk";
         },
         "window close takes the last screen's button"},
    };
    for (const auto& [isWayOut, taking] : waysOut) {
        const auto control = seen(*front->view(), isWayOut);
        if (!control) continue;
        // A click now would land on nothing (or on what lies below): the screen is not in place.
        if (control->isInMotion()) return {Outcome::screenMoving, {}};
        if (platform::UiTestDriver::tap(control)) {
            say(taking);
            return {};
        }
    }
    const std::string name = frontScreenName();
    const std::string reason = name.find("popup") != std::string::npos || name == "alert"
                                   ? "answer the " + name + " first"
                                   : "the screen in front has no close control";
    say("window close refused: " + reason);
    return {Outcome::refused, reason};
}

}  // namespace kavri::host
