#pragma once

#include <memory>

#include "platform/ui/View.hpp"

namespace kavri::platform {

class ViewController;

/// The root of a view tree on screen: it holds the root view controller's view, the first
/// responder and the screen's safe-area insets. Make one with Window::make().
class Window : public View {
public:
    /// A window covering the main screen, with its profile's safe area.
    static std::shared_ptr<Window> make();
    explicit Window(const Rect& frame);

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    /// Installs the controller's view over the whole window (flexible width and height).
    void setRootViewController(std::shared_ptr<ViewController> controller);
    /// Makes this the application's key window and brings the root controller on screen.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    EdgeInsets windowSafeAreaInsets() const { return safeArea_; }
    void setWindowSafeAreaInsets(const EdgeInsets& insets);

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
    /// Makes `view` the first responder (null: none), resigning the current one first.
    bool setFirstResponder(const std::shared_ptr<View>& view);
    /// The Tab key of a hardware keyboard (Shift-Tab: `backwards`): moves the focus from the text
    /// field that has it to the next one of the same screen (the window's subview that holds it)
    /// that a person could tap, in reading order (top to bottom, then left to right); nothing
    /// after the last or before the first. False when no text field has the focus.
    bool focusNextTextField(bool backwards);

private:
    std::shared_ptr<ViewController> root_;
    EdgeInsets safeArea_;
    std::weak_ptr<View> firstResponder_;
};

}  // namespace kavri::platform
