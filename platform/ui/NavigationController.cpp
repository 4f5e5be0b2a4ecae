/*
 * A container whose stack_ holds its child controllers, the last one being the top. Every stack
 * change passes through transition(): each member becomes a child, and the new top's view is
 * installed to fill the container with flexible resizing. While the container is on screen, it
 * also runs begin and end appearance calls around afterTransition. Controllers that leave the
 * stack are removed from the parent. The old top leaves only after its view is gone, in finish.
 * Before the container's view loads, only the child set changes, and viewDidLoad installs the top.
 */
#include "platform/ui/NavigationController.hpp"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

std::shared_ptr<NavigationController> NavigationController::make(const std::shared_ptr<ViewController>& root) {
    auto navigation = std::make_shared<NavigationController>();
    // A null root gives an empty stack.
    if (root) navigation->setViewControllers({root}, false);
    return navigation;
}

void NavigationController::viewDidLoad() {
    // A stack set before the view loaded only made children; here the top's view enters.
    if (auto top = topViewController()) install(top);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::install(const std::shared_ptr<ViewController>& controller) {
    auto& container = view();
    auto& content = controller->view();
    // The container's bounds plus a flexible mask keep the content filling the container as it
    // resizes.
    content->setFrame(container->bounds());
    content->autoresizingMask = flexibleWidth | flexibleHeight;
    container->addSubview(content);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A null controller, one already in this stack, or one with any parent is refused.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller->parent()) {
        return;
    }
    auto stack = stack_;
    stack.push_back(controller);
    transition(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // With one controller or none, nothing is popped and the root stays.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    transition({stack_.begin(), stack_.end() - 1}, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    // The front of the stack is the root.
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // Nothing is returned and no transition runs when the controller is absent or already the top.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // The controllers above it, bottom to top: for [A, B, C, D] popping to B, this returns [C, D]
    // and leaves [A, B].
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    transition({stack_.begin(), it + 1}, animated);
    return popped;
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& c : controllers) {
        // Nulls and repeats are dropped, and the first occurrence keeps its place: [A, null, B, A]
        // becomes [A, B].
        if (c && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
    }
    transition(std::move(stack), animated);
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
    auto oldTop = topViewController();
    for (auto& c : stack_) {
        // The old top stays a child until its view has left, which happens in finish or in the
        // unloaded branch below.
        if (std::find(stack.begin(), stack.end(), c) == stack.end() && c != oldTop) c->removeFromParent();
    }
    stack_ = std::move(stack);
    for (auto& c : stack_) {
        if (c->parent().get() != this) addChild(c);
    }
    auto newTop = topViewController();
    // An unchanged top, for example after reordering lower entries only, needs no view or
    // appearance work.
    if (newTop == oldTop) return;
    bool keepsOldTop = std::find(stack_.begin(), stack_.end(), oldTop) != stack_.end();
    // Without a loaded view there is nothing to move; viewDidLoad installs the top later.
    if (!isViewLoaded()) {
        if (oldTop && !keepsOldTop) oldTop->removeFromParent();
        return;
    }
    if (newTop) install(newTop);
    bool visible = isOnScreen();
    if (visible) {
        if (oldTop) oldTop->beginAppearance(false, animated);
        if (newTop) newTop->beginAppearance(true, animated);
    }
    // finish holds a shared pointer to the container, so a delayed call still finds it. The old
    // view is removed only if a later transition has not made the old top the top again.
    auto finish = [self = std::static_pointer_cast<NavigationController>(shared_from_this()), oldTop, newTop,
                   keepsOldTop, visible, animated] {
        if (oldTop && oldTop != self->topViewController() && oldTop->isViewLoaded()) {
            oldTop->view()->removeFromSuperview();
        }
        if (visible) {
            if (oldTop) oldTop->endAppearance(false, animated);
            if (newTop) newTop->endAppearance(true, animated);
        }
        if (oldTop && !keepsOldTop) oldTop->removeFromParent();
    };
    // Off screen, finish runs at once, without appearance calls.
    if (!visible) return finish();
    // Neither screen takes a touch while one slides over the other.
    afterTransition(animated, {view()}, std::move(finish));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
}

}  // namespace kavri::platform
