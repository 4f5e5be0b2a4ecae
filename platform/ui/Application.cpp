/*
 * Holds the process-wide application state used by the UI layer: lifecycle state, key window, URL
 * opening and the on-screen keyboard. reset restores the defaults. State changes and keyboard
 * changes are announced through the default notification center. URL calls are recorded for
 * inspection, and whether they succeed is decided by scheme or by an installed opener.
 */
#include "platform/ui/Application.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {

Application& Application::shared() {
    static Application application;
    return application;
}

Application::Application() {
    reset();
}

void Application::reset() {
    keyWindow_.reset();
    state_ = ApplicationState::active;
    // Default schemes that canOpenURL and open report as openable.
    canOpen_ = {{"https", true}, {"http", true}, {"app-settings", true}};
    opened_.clear();
    opener_ = nullptr;
    queried_.clear();
    idleTimerDisabled_.store(false);
    keyboardShown_ = false;
    onScreenKeyboard_ = true;
}

std::shared_ptr<ViewController> Application::topMostViewController() const {
    auto window = keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void Application::setApplicationState(ApplicationState state) {
    auto& center = NotificationCenter::defaultCenter();
    auto post = [&](const char* name) { center.post(name); };
    // Same state posts nothing; otherwise the leaving and entering notifications are posted in
    // order.
    if (state == state_) return;
    ApplicationState from = state_;
    state_ = state;
    // Active to background posts willResignActive then didEnterBackground; background to active
    // posts willEnterForeground then didBecomeActive.
    if (from == ApplicationState::active) post(willResignActiveNotification);
    if (state == ApplicationState::background) post(didEnterBackgroundNotification);
    if (from == ApplicationState::background) post(willEnterForegroundNotification);
    if (state == ApplicationState::active) post(didBecomeActiveNotification);
}

bool Application::canOpenURL(const std::string& url) {
    queried_.push_back(url);
    // The scheme is the text before the first colon: "mailto:a" looks up "mailto"; a URL with no
    // colon cannot be opened.
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    auto it = canOpen_.find(url.substr(0, colon));
    return it != canOpen_.end() && it->second;
}

void Application::open(const std::string& url, std::function<void(bool)> completion) {
    opened_.push_back(url);
    auto colon = url.find(':');
    auto it = colon == std::string::npos ? canOpen_.end() : canOpen_.find(url.substr(0, colon));
    bool success = it != canOpen_.end() && it->second;
    // An installed opener decides the outcome in place of the scheme table.
    if (opener_) success = opener_(url);
    // The completion always runs later on the main queue, never inside open().
    if (completion) DispatchQueue::main().async([completion, success] { completion(success); });
}

void Application::setOnScreenKeyboard(bool onScreen) {
    // The keyboard is hidden before on-screen is turned off, so observers hear the hide.
    if (!onScreen) keyboardWillHide();
    onScreenKeyboard_ = onScreen;
}

void Application::keyboardWillShow() {
    // Posts at most once per showing, and only while the keyboard is on screen.
    if (keyboardShown_ || !onScreenKeyboard_) return;
    keyboardShown_ = true;
    Rect screen = Screen::main().bounds();
    // The frame sits at the screen's bottom edge and is taller by the bottom safe-area inset.
    double height = kKeyboardHeight + Screen::main().profile().safeAreaInsets.bottom;
    NotificationCenter::defaultCenter().post(
        keyboardWillShowNotification, nullptr,
        {{keyboardFrameEndUserInfoKey,
          std::make_shared<RectValue>(Rect{0, screen.height() - height, screen.width(), height})}});
}

void Application::keyboardWillHide() {
    if (!keyboardShown_) return;
    keyboardShown_ = false;
    Rect screen = Screen::main().bounds();
    // The end frame has zero height at the screen's bottom edge.
    NotificationCenter::defaultCenter().post(
        keyboardWillHideNotification, nullptr,
        {{keyboardFrameEndUserInfoKey, std::make_shared<RectValue>(Rect{0, screen.height(), screen.width(), 0})}});
}

}  // namespace kavri::platform
