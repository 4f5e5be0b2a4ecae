#pragma once

#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

/// A stack of view controllers of which the top one is on screen, filling the container's view.
/// The navigation bar is not drawn; its hidden flag is kept for the screens that set it. Push
/// and pop run the appearance calls of the outgoing and incoming controllers (only while the
/// navigation controller itself is on screen), timed like presentations; while an animated one
/// runs on screen, the container's view takes no touch.
class NavigationController : public ViewController {
public:
    NavigationController() = default;
    /// A navigation controller with `root` as the only controller of its stack.
    static std::shared_ptr<NavigationController> make(const std::shared_ptr<ViewController>& root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    /// The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    /// Ignored for a controller already in the stack or inside another container.
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    /// Pops the top controller; never the root. Returns the popped one.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                     bool animated);
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    /// The back-swipe gesture's enabled flag.
    bool interactivePopGestureEnabled = true;

    void viewDidLoad() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

private:
    /// Replaces the stack and moves the top controller's view in, with appearance calls when the
    /// top changes while on screen.
    void transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
    void install(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> stack_;
    bool barHidden_ = false;
};

}  // namespace kavri::platform
