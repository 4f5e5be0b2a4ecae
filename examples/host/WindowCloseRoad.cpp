#include "WindowCloseRoad.hpp"

#include "ScriptedUser.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::host {

CloseRoadAnswer takeWindowCloseRoad(const platform::ViewController& home, const std::function<void()>& endHost,
                                    const std::function<void(const std::string&)>& say) {
    using Outcome = CloseRoadAnswer::Outcome;
    const auto front = frontController();
    if (!front || front.get() == &home) {
        say("window closed");
        endHost();
        return {};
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
