#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

class NavigationController;

enum class ModalPresentationStyle {
    automatic,
    fullScreen,
    pageSheet,
    formSheet,
    currentContext,
    overFullScreen,
    overCurrentContext
};
enum class ModalTransitionStyle { coverVertical, flipHorizontal, crossDissolve };
enum class UserInterfaceStyle { unspecified, light, dark };
enum class StatusBarStyle { defaultStyle, lightContent, darkContent };

/// Manages one screen's view: loading it (from a registered layout or as a plain view), the
/// appearance calls, modal presentation and containment.
///
/// Appearance: viewWillAppear/viewWillDisappear run when a transition starts, viewDidAppear/
/// viewDidDisappear and the completion when it ends: kTransitionDuration later on the main
/// queue when animated, on the next main-queue turn when not. A presentation in the full-screen
/// styles (full screen, current context) makes the presenter disappear and takes its view off
/// the window until the dismissal; the other styles leave the screen below visible and
/// appearing. Containers forward the appearance calls to their visible children. While an
/// animated presentation runs, neither the presenter's view nor the presented one takes a touch.
/// Main thread only.
class ViewController : public Object, public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kTransitionDuration = 0.35;
    using Completion = std::function<void()>;

    /// With a nib name, loadView() builds the view from that registered layout with this
    /// controller as owner.
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;

    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    void setView(std::shared_ptr<View> view);
    const std::string& nibName() const { return nibName_; }
    std::string title;

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    /// True between viewWillAppear and viewWillDisappear.
    bool isOnScreen() const { return onScreen_; }

    // Modal presentation.
    /// Ignored (the completion is not run) when this controller's presentation context
    /// already presents one, or `controller` is already presented. Asked of a controller that is
    /// being dismissed, the presentation waits for that dismissal to end and goes on top of the
    /// controller that stays.
    void present(const std::shared_ptr<ViewController>& controller, bool animated, Completion completion = nullptr);
    /// Dismisses what this controller presents (with everything above it) or, when it presents
    /// nothing, this controller itself. With nothing to dismiss the completion still runs, on
    /// the next main-queue turn, so a flow waiting on it goes on. Asked while a presentation or
    /// dismissal is under way there, it waits for that one to end and then dismisses what is
    /// there to dismiss by then. From the start of the dismissal until it has completed, the
    /// dismissed controllers' views take no touch.
    void dismiss(bool animated, Completion completion = nullptr);
    /// Runs `work` once the presentation or dismissal under way in this controller's
    /// presentation context, or the dismissal taking that context away, has ended (after its
    /// appearance calls and its completion), or at once when none is. A controller still coming in cannot present yet;
    /// what it would present waits here. Work that starts another transition there holds back the work queued after it
    /// until that one has ended too.
    void whenTransitionEnds(Completion work);
    /// True from the call of a dismissal that takes this controller away until it has
    /// completed.
    bool isBeingDismissed() const { return beingDismissed_; }
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;
    bool isModalInPresentation = false;
    UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::unspecified;
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }
    virtual bool prefersStatusBarHidden() const { return false; }

    // Containment.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    virtual void willMove(ViewController*) {}
    virtual void didMove(ViewController*) {}
    /// The nearest navigation controller among the ancestors.
    NavigationController* navigationController() const;

    /// The appearance calls, forwarded to the children that are visible.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool appearing, bool animated);

protected:
    /// The children that appear and disappear with this controller.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const;
    /// Runs `work` on the main queue once a transition has ended: kTransitionDuration later when
    /// animated, on the next turn otherwise. The `moving` views of an animated transition take no
    /// touch until then (View::isInMotion); their count is ended before `work` runs.
    static void afterTransition(bool animated, std::vector<std::shared_ptr<View>> moving, std::function<void()> work);

private:
    static bool coversPresenter(ModalPresentationStyle style);
    std::shared_ptr<ViewController> presentationContext();
    /// The presentation context, or while a dismissal takes it away, the controller below that
    /// stays.
    std::shared_ptr<ViewController> stayingController();
    /// Runs the work waiting for the end of this controller's transitions, in order, while no
    /// new transition has begun.
    void runTransitionEndWork();

    std::string nibName_;
    std::shared_ptr<View> view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool transitioning_ = false;
    std::deque<Completion> transitionEndWork_;
    bool beingDismissed_ = false;
    bool onScreen_ = false;
};

}  // namespace kavri::platform
