#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/desktop/DesktopWindow.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::host {

/// The host's side of its desktop window: what closing it does, what its title tells a person
/// beyond the framework's screens, and the host's own key.
/// - A close request takes the close road (takeWindowCloseRoad) with the host's own screen `home`.
///   Asked while the screen in front still slides in, it is taken once that screen stands still
///   (looked at again every frame's time), or refused when it has not after two seconds.
/// - The title is the host's name and, while one applies, a hint: why closing the window was
///   refused, from the refusal until the screen in front changes or five seconds have passed;
///   else, while a screen asks for the other side of the synthetic card than the camera sees (in a
///   security-feature step, whose tilt screens name no side, the side of the step's session state),
///   that the key T turns it.
/// - T (or t), typed while no text field has the focus, turns the synthetic card over, as the
///   scripted user does headless.
/// Without a synthetic card (the host's own camera) there is no card hint and the key does
/// nothing. Main queue only; the guide outlives the window it set up.
class WindowGuide {
public:
    using Say = std::function<void(const std::string& line)>;
    /// `sessionState`: the session's state now (none: the screens alone tell the side asked for).
    WindowGuide(std::string name, std::shared_ptr<platform::Window> window,
                std::shared_ptr<platform::ViewController> home,
                std::shared_ptr<platform::SyntheticDocumentScene> document, std::function<void()> endHost, Say say,
                std::function<SessionState()> sessionState = nullptr);
    WindowGuide(const WindowGuide&) = delete;
    WindowGuide& operator=(const WindowGuide&) = delete;

    /// The desktop window's settings: the title, kept to title() every frame, the close request,
    /// and the text typed outside text fields.
    platform::DesktopWindow::Settings windowSettings();
    /// The person asks to close the window (or presses the result page's Close).
    void closeRequested();
    /// Text the person typed outside a text field.
    void typed(const std::string& text);
    /// The window's title now.
    std::string title();

private:
    std::optional<std::string> cardHint();
    /// Takes the close road, or looks again shortly while the screen in front still moves.
    void takeCloseRoad();
    void refuse(const std::string& reason);

    /// Held weakly by the guide's work on the main queue, which the guide may not outlive.
    const std::shared_ptr<WindowGuide*> self_ = std::make_shared<WindowGuide*>(this);

    const std::string name_;
    const std::shared_ptr<platform::Window> window_;
    const std::shared_ptr<platform::ViewController> home_;
    const std::shared_ptr<platform::SyntheticDocumentScene> document_;
    const std::function<void()> endHost_;
    const Say say_;
    const std::function<SessionState()> sessionState_;
    std::string refusal_;
    std::weak_ptr<platform::ViewController> refusedOn_;
    std::chrono::steady_clock::time_point refusedAt_;
    /// Since when a close request waits for the screen in front to stand still.
    std::optional<platform::TimePoint> closeWaitsSince_;
    std::optional<std::string> cardHint_;
    std::chrono::steady_clock::time_point cardHintDue_;
};

/// The host's own page after the session, on `home`: that it ended and the result's message, in
/// the framework's face, and a Close button that runs `close`.
void showResultPage(platform::ViewController& home, const std::string& message, std::function<void()> close);

}  // namespace kavri::host
