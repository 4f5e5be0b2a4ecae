#include "platform/ui/Window.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

std::shared_ptr<Window> Window::make() {
    auto window = std::make_shared<Window>(Screen::main().bounds());
    window->setWindowSafeAreaInsets(Screen::main().profile().safeAreaInsets);
    return window;
}

Window::Window(const Rect& frame) : View(frame) {}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ == controller) return;
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    auto& content = root_->view();
    content->setFrame(bounds());
    content->autoresizingMask = flexibleWidth | flexibleHeight;
    insertSubview(content, 0);
    if (isKeyWindow()) {
        root_->beginAppearance(true, false);
        root_->endAppearance(true, false);
    }
}

void Window::makeKeyAndVisible() {
    if (isKeyWindow()) return;
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    setHidden(false);
    if (root_) {
        root_->beginAppearance(true, false);
        root_->endAppearance(true, false);
    }
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::setWindowSafeAreaInsets(const EdgeInsets& insets) {
    safeArea_ = insets;
    setNeedsLayout();
}

bool Window::setFirstResponder(const std::shared_ptr<View>& view) {
    firstResponder_ = view;
    return true;
}

}  // namespace kavri::platform
