#include "platform/ui/ViewController.hpp"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {

void ViewController::afterTransition(bool animated, std::vector<std::shared_ptr<View>> moving,
                                     std::function<void()> work) {
    if (!animated) {
        DispatchQueue::main().async(std::move(work));
        return;
    }
    for (auto& view : moving) view->beginTransition();
    DispatchQueue::main().asyncAfter(seconds(kTransitionDuration),
                                     [moving = std::move(moving), work = std::move(work)] {
                                         for (auto& view : moving) view->endTransition();
                                         work();
                                     });
}

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() = default;

const std::shared_ptr<View>& ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    if (view_) return;
    loadView();
    if (!view_) view_ = std::make_shared<View>(Screen::main().bounds());
    viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    if (nibName_.empty()) {
        view_ = std::make_shared<View>(Screen::main().bounds());
        return;
    }
    auto objects = Nib::instantiate(nibName_, this);
    if (!objects.empty()) view_ = objects.front();
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presenting_.lock();
}

bool ViewController::coversPresenter(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::fullScreen || style == ModalPresentationStyle::currentContext;
}

std::shared_ptr<ViewController> ViewController::presentationContext() {
    auto context = shared_from_this();
    while (auto up = context->parent()) context = up;
    return context;
}

std::shared_ptr<ViewController> ViewController::stayingController() {
    auto stays = presentationContext();
    while (stays->beingDismissed_) {
        auto below = stays->presentingViewController();
        if (!below) break;
        stays = below;
    }
    return stays;
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated, Completion completion) {
    auto presenter = presentationContext();
    if (presenter->beingDismissed_) {
        // A screen on its way out presents nothing: what it presented would lose its place in the
        // chain when the dismissal ends and its view would stay over the screen below. It goes up
        // on top of the screen that stays once the dismissal has ended.
        auto stays = stayingController();
        if (stays == presenter) return;
        // The work waits in the staying controller itself: it holds that controller weakly, or a
        // transition that never ends would keep both alive for good.
        stays->whenTransitionEnds([weakStays = std::weak_ptr<ViewController>(stays), controller, animated,
                                   completion = std::move(completion)]() mutable {
            auto top = weakStays.lock();
            if (!top) return;
            while (top->presented_) top = top->presented_;
            top->present(controller, animated, std::move(completion));
        });
        return;
    }
    if (!controller || controller == presenter || presenter->presented_ || presenter->transitioning_ ||
        controller->presentingViewController() || controller->parent()) {
        return;
    }
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    presenter->transitioning_ = true;
    controller->transitioning_ = true;

    auto& presentedView = controller->view();
    Window* window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (window) {
        // Typing belongs to the screen in front: a field left below the new screen ends its
        // editing, as it would lose its keyboard on a phone, instead of taking keys unseen.
        if (auto responder = window->firstResponder()) responder->resignFirstResponder();
        presentedView->setFrame(window->bounds());
        presentedView->autoresizingMask = flexibleWidth | flexibleHeight;
        window->addSubview(presentedView);
    }
    bool covers = coversPresenter(controller->modalPresentationStyle);
    // Neither screen takes a touch while the new one slides in (when animated): a second tap
    // aimed at the presenter must not land on what is still coming.
    std::vector<std::shared_ptr<View>> moving{presentedView};
    if (presenter->isViewLoaded()) moving.push_back(presenter->view());
    controller->beginAppearance(true, animated);
    if (covers) presenter->beginAppearance(false, animated);
    auto finish = [presenter, controller, covers, animated, completion = std::move(completion)] {
        if (covers && presenter->isViewLoaded() && controller->view()->window()) {
            presenter->view()->removeFromSuperview();
        }
        controller->endAppearance(true, animated);
        if (covers) presenter->endAppearance(false, animated);
        presenter->transitioning_ = false;
        controller->transitioning_ = false;
        if (completion) completion();
        presenter->runTransitionEndWork();
        controller->runTransitionEndWork();
    };
    afterTransition(animated, std::move(moving), std::move(finish));
}

void ViewController::dismiss(bool animated, Completion completion) {
    auto self = presentationContext();
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ViewController> bottom;
    if (self->presented_) {
        presenter = self;
        bottom = self->presented_;
    } else if (auto up = self->presentingViewController()) {
        presenter = up;
        bottom = self;
    }
    if (!presenter) {
        if (completion) DispatchQueue::main().async(std::move(completion));
        return;
    }
    if (presenter->transitioning_) {
        // The transition under way ends first. Dropping the dismissal would leave the screen up
        // while the completion tells its caller it has gone (an alert's OK would clear what
        // tracks the alert, with the alert still shown).
        // Held weakly: the presenter keeps the work, and the presenter keeps what it presented.
        presenter->whenTransitionEnds(
            [asked = weak_from_this(), animated, completion = std::move(completion)]() mutable {
                if (auto controller = asked.lock()) controller->dismiss(animated, std::move(completion));
            });
        return;
    }
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = bottom; c; c = c->presented_) chain.push_back(c);
    presenter->transitioning_ = true;
    bool covers = coversPresenter(bottom->modalPresentationStyle);
    Window* window = bottom->isViewLoaded() ? bottom->view()->window() : nullptr;
    if (covers && window && presenter->isViewLoaded() && !presenter->view()->superview()) {
        window->insertSubview(presenter->view(), bottom->view());
    }
    for (auto& c : chain) {
        // A screen on its way out answers no touch: a tap on it during the animation must not
        // start anything on a flow that has ended.
        c->beingDismissed_ = true;
        if (c->isViewLoaded()) c->view()->setLeavingScreen(true);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearance(false, animated);
    if (covers) presenter->beginAppearance(true, animated);
    afterTransition(animated, {}, [presenter, chain, covers, animated, completion = std::move(completion)] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            if (c->isViewLoaded()) {
                c->view()->removeFromSuperview();
                c->view()->setLeavingScreen(false);
            }
            c->beingDismissed_ = false;
            c->endAppearance(false, animated);
            c->presented_.reset();
            c->presenting_.reset();
        }
        presenter->presented_.reset();
        if (covers) presenter->endAppearance(true, animated);
        presenter->transitioning_ = false;
        if (completion) completion();
        presenter->runTransitionEndWork();
    });
}

void ViewController::whenTransitionEnds(Completion work) {
    if (!work) return;
    // A dismissal marks only its presenter as transitioning; a context on its way out waits for
    // it there, so that the work finds the screens as they are once it has ended.
    auto context = stayingController();
    if (!context->transitioning_) return work();
    context->transitionEndWork_.push_back(std::move(work));
}

void ViewController::runTransitionEndWork() {
    while (!transitioning_ && !transitionEndWork_.empty()) {
        auto work = std::move(transitionEndWork_.front());
        transitionEndWork_.pop_front();
        work();
    }
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->parent().get() == this) return;
    child->removeFromParent();
    child->willMove(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParent() {
    auto up = parent();
    if (!up) return;
    auto self = shared_from_this();
    std::erase(up->children_, self);
    parent_.reset();
    didMove(nullptr);
}

NavigationController* ViewController::navigationController() const {
    for (auto up = parent(); up; up = up->parent()) {
        if (auto* nav = dynamic_cast<NavigationController*>(up.get())) return nav;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ViewController>> ViewController::visibleChildren() const {
    return children_;
}

void ViewController::beginAppearance(bool appearing, bool animated) {
    loadViewIfNeeded();
    onScreen_ = appearing;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto& child : visibleChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
    if (appearing) {
        viewDidAppear(animated);
    } else {
        viewDidDisappear(animated);
    }
    for (auto& child : visibleChildren()) child->endAppearance(appearing, animated);
}

}  // namespace kavri::platform
