#include "WindowCloseRoad.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::host {

void takeWindowCloseRoad(const platform::ViewController& home, const std::function<void()>& endHost,
                         const std::function<void(const std::string&)>& say) {
    // The screen in front: the top-most presented one, or the top of its navigation stack.
    auto front = platform::Application::shared().topMostViewController();
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(front))
        front = navigation->topViewController();
    if (!front || front.get() == &home) {
        say("window closed");
        endHost();
        return;
    }
    // Every close control of the framework carries the close label; the front-most one that shows.
    const std::string label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close);
    const auto controls = platform::UiTestDriver::findAll(*front->view(), [&](const platform::View& view) {
        return view.accessibilityLabel == label && platform::UiTestDriver::isVisible(view);
    });
    if (controls.empty() || !platform::UiTestDriver::tap(controls.back())) {
        say("window close refused: the screen in front has no close control");
        return;
    }
    say("window close takes the close control");
}

}  // namespace kavri::host
