/*
 * Builds the window that covers the main screen and installs the root controller's view at the
 * back of it. When the window is or becomes key, that controller gets its appearance calls. The
 * window holds the first responder weakly, so a view that has been freed stops being first
 * responder. Tab moves the focus between the tappable text fields of the screen in front.
 */
#include "platform/ui/Window.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

std::shared_ptr<Window> Window::make() {
    auto window = std::make_shared<Window>(Screen::main().bounds());
    window->setWindowSafeAreaInsets(Screen::main().profile().safeAreaInsets);
    return window;
}

Window::Window(const Rect& frame) : View(frame) {}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again does nothing, so its view is not reinserted and it gets no
    // second round of appearance calls.
    if (root_ == controller) return;
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    auto& content = root_->view();
    content->setFrame(bounds());
    content->autoresizingMask = flexibleWidth | flexibleHeight;
    // Index 0 keeps the root view behind the views that presentations add on top of the window.
    insertSubview(content, 0);
    // A window that is not key yet leaves the appearance calls to makeKeyAndVisible.
    if (isKeyWindow()) {
        root_->beginAppearance(true, false);
        root_->endAppearance(true, false);
    }
}

void Window::makeKeyAndVisible() {
    // This early return keeps the root controller from getting a second viewWillAppear and
    // viewDidAppear.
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

bool Window::focusNextTextField(bool backwards) {
    auto focused = std::dynamic_pointer_cast<TextField>(firstResponder());
    if (!focused) return false;
    auto screen = std::static_pointer_cast<View>(focused);
    while (screen->superview() && screen->superview().get() != this) screen = screen->superview();
    struct Candidate {
        std::shared_ptr<TextField> field;
        Rect frame;
    };
    std::vector<Candidate> fields;
    std::function<void(View&)> collect = [&](View& view) {
        if (auto* field = dynamic_cast<TextField*>(&view);
            field && field->isReachableByTouch() && field->canBecomeFirstResponder()) {
            fields.push_back({std::static_pointer_cast<TextField>(field->shared_from_this()),
                              field->convertRect(field->bounds(), this)});
        }
        for (const auto& sub : view.subviews()) collect(*sub);
    };
    collect(*screen);
    // Fields at (x 20, y 100), (x 200, y 100) and (x 0, y 40) sort as y 40, then x 20, then x 200.
    // The stable sort keeps tree order on exact ties.
    std::stable_sort(fields.begin(), fields.end(), [](const Candidate& a, const Candidate& b) {
        return a.frame.minY() != b.frame.minY() ? a.frame.minY() < b.frame.minY() : a.frame.minX() < b.frame.minX();
    });
    const auto at = std::find_if(fields.begin(), fields.end(), [&](const Candidate& c) { return c.field == focused; });
    // A focused field that is not itself tappable keeps the focus, but the key still counts as
    // handled.
    if (at == fields.end()) return true;
    if (backwards ? at == fields.begin() : at + 1 == fields.end()) return true;
    const auto& next = backwards ? *(at - 1) : *(at + 1);
    next.field->becomeFirstResponder();
    return true;
}

}  // namespace kavri::platform
