#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri::platform {

class ViewController;
class Window;

enum class ApplicationState { active, inactive, background };

/// A rectangle as a notification's user-info value (the keyboard's frame).
struct RectValue : Object {
    explicit RectValue(Rect r) : value(r) {}
    Rect value;
};

/// The application object: its key window, its state (with the platform's state
/// notifications), URL opening (recorded for tests, answered by a configurable table, and handed
/// to an opener where one is installed), the idle-timer flag, and the keyboard notifications of
/// text input. Main thread only.
class Application {
public:
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* willTerminateNotification = "UIApplicationWillTerminateNotification";
    static constexpr const char* keyboardWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* keyboardWillHideNotification = "UIKeyboardWillHideNotification";
    /// User-info key of the keyboard's final frame (a RectValue, screen coordinates).
    static constexpr const char* keyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* openSettingsURLString = "app-settings:";
    static constexpr double kKeyboardHeight = 291;

    static Application& shared();

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
    /// Where a popup goes: the key window's root view controller, followed up its chain of
    /// presented controllers to the last. None without a key window or a root controller.
    std::shared_ptr<ViewController> topMostViewController() const;

    ApplicationState applicationState() const { return state_; }
    /// Moves to `state`, posting the notifications a real transition posts, in order.
    void setApplicationState(ApplicationState state);

    /// What opens a URL outside the application (a desktop's browser); answers whether it did.
    using UrlOpener = std::function<bool(const std::string& url)>;

    /// Whether a URL can be opened: by the answer set for its scheme ("https"), else false.
    bool canOpenURL(const std::string& url);
    /// Records the request, hands the URL to the opener when one is installed, and answers the
    /// completion (on the next main-queue turn) with the opener's answer, else with canOpenURL's.
    void open(const std::string& url, std::function<void(bool success)> completion = nullptr);
    /// Installs what open() hands URLs to; none: open() only records them.
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    void setCanOpenScheme(const std::string& scheme, bool canOpen) { canOpen_[scheme] = canOpen; }
    const std::vector<std::string>& openedURLs() const { return opened_; }
    const std::vector<std::string>& canOpenQueries() const { return queried_; }

    /// While true the screen does not lock during a session. Any thread.
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_.store(disabled); }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_.load(); }

    /// Posts the keyboard notifications when text input starts or stops, while the keyboard is
    /// an on-screen one.
    void keyboardWillShow();
    void keyboardWillHide();
    bool isKeyboardShown() const { return keyboardShown_; }
    /// Whether text input brings up the phone's on-screen keyboard (the default), or a hardware
    /// keyboard is typed on (a desktop): then nothing appears on the screen, so starting and
    /// ending text input post no keyboard notification and no screen makes room. Turning it off
    /// while the on-screen keyboard is up hides that keyboard first.
    bool hasOnScreenKeyboard() const { return onScreenKeyboard_; }
    void setOnScreenKeyboard(bool onScreen);

    /// Back to a fresh state (tests).
    void reset();

private:
    Application();

    std::weak_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::active;
    std::map<std::string, bool> canOpen_;
    std::vector<std::string> opened_;
    UrlOpener opener_;
    std::vector<std::string> queried_;
    bool keyboardShown_ = false;
    bool onScreenKeyboard_ = true;
    std::atomic<bool> idleTimerDisabled_{false};
};

}  // namespace kavri::platform
