#include "WindowCloseRoad.hpp"

#include "ScriptedUser.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::host {

std::optional<std::string> takeWindowCloseRoad(const platform::ViewController& home,
                                               const std::function<void()>& endHost,
                                               const std::function<void(const std::string&)>& say) {
    const auto front = frontController();
    if (!front || front.get() == &home) {
        say("window closed");
        endHost();
        return std::nullopt;
    }
    // Every close control of the framework carries the close label; the front-most one that shows.
    const std::string label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close);
    if (auto close = seen(*front->view(), [&](const platform::View& view) { return view.accessibilityLabel == label; });
        close && platform::UiTestDriver::tap(close)) {
        say("window close takes the close control");
        return std::nullopt;
    }
    // The last screens have no way out but their one button, which ends the session.
    if (auto last = seen(*front->view(),
                         [](const platform::View& view) {
                             return view.accessibilityIdentifier == "KavriFinishOverlay.buttonClose" ||
                                    view.accessibilityIdentifier == "KavriResultOverlay.buttonOk";
                         });
        last && platform::UiTestDriver::tap(last)) {
        say("window close takes the last screen's button");
        return std::nullopt;
    }
    const std::string name = frontScreenName();
    const std::string reason = name.find("popup") != std::string::npos || name == "alert"
                                   ? "answer the " + name + " first"
                                   : "the screen in front has no close control";
    say("window close refused: " + reason);
    return reason;
}

}  // namespace kavri::host
