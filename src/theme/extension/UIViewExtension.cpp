/*
 * Provides helpers over platform views: naming a view's layout after its type, loading that layout
 * and pinning it as a child, masking chosen corners, and placing an animation player over a
 * placeholder view. setupFromXibFile relies on loadFromNibFile, which relies on layoutName, so a
 * layout file must carry the type's unqualified name. showNewLottieViewAt hands the source to
 * LottieAnimationExtension and sets up playback once an animation arrives.
 */
#include "theme/extension/UIViewExtension.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/ui/BezierPath.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

std::string UIViewExtension::layoutName(const platform::View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // When demangling fails, the mangled text is used as it is; free accepts the null that a
    // failure leaves.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const auto separator = name.rfind("::");
    // Namespace qualifiers are dropped: a demangled kavri::ProfileView gives ProfileView.
    return separator == std::string::npos ? name : name.substr(separator + 2);
}

std::shared_ptr<platform::View> UIViewExtension::loadFromNibFile(platform::View& view) {
    auto views = platform::Nib::instantiate(layoutName(view), &view);
    // Only the first top-level view of the layout is used; an empty layout gives null.
    return views.empty() ? nullptr : views.front();
}

void UIViewExtension::setupFromXibFile(platform::View& view) {
    view.setBackgroundColor(platform::Color::clear());
    auto child = loadFromNibFile(view);
    if (!child) return;
    child->setFrame(view.bounds());
    view.addSubview(child);
    // Autoresizing constraints are turned off so that only the four edge constraints below size
    // the child to its parent.
    child->translatesAutoresizingMaskIntoConstraints = false;
    view.addConstraints({child->leadingAnchor().constraint(view.leadingAnchor()),
                         child->trailingAnchor().constraint(view.trailingAnchor()),
                         child->topAnchor().constraint(view.topAnchor()),
                         child->bottomAnchor().constraint(view.bottomAnchor())});
}

void UIViewExtension::roundCorners(platform::View& view, uint8_t corners, double radius) {
    auto mask = std::make_shared<platform::ShapeLayer>();
    mask->frame = view.bounds();
    // The path is built from the bounds at this moment, with the same radius on both axes.
    mask->path = platform::BezierPath::roundedRect(view.bounds(), corners, {radius, radius});
    view.layer()->mask = mask;
}

std::shared_ptr<platform::AnimationView> UIViewExtension::showNewLottieViewAt(
    const std::shared_ptr<platform::View>& view, const std::string& fileOrUrl, bool isLoop,
    const std::optional<platform::Color>& filterColor, std::shared_ptr<platform::AnimationView> reUsedView) {
    // A player passed in is reused; otherwise a new one is made.
    auto animationView = reUsedView ? std::move(reUsedView) : std::make_shared<platform::AnimationView>();
    animationView->setFrame(view->frame());
    animationView->translatesAutoresizingMaskIntoConstraints = false;
    if (auto superview = view->superview()) superview->addSubview(animationView);
    platform::LayoutConstraint::activate({animationView->topAnchor().constraint(view->topAnchor()),
                                          animationView->leftAnchor().constraint(view->leftAnchor()),
                                          animationView->heightAnchor().constraint(view->heightAnchor()),
                                          animationView->widthAnchor().constraint(view->widthAnchor())});
    // Held weakly so that a pending load does not keep the placeholder alive; if it is gone when
    // the animation arrives, nothing is set or played. The player itself is captured strongly.
    std::weak_ptr<platform::View> placeholder = view;
    LottieAnimationExtension::loadedFrom(fileOrUrl, [placeholder, animationView, isLoop, filterColor](
                                                        std::shared_ptr<platform::LottieAnimation> animation) {
        if (placeholder.expired()) return;
        animationView->setAnimation(std::move(animation));
        if (filterColor) LottieAnimationExtension::setFilterColor(*animationView, *filterColor);
        if (isLoop) {
            // A looping player pauses in the background and resumes afterwards, and its loop
            // starts from the current progress rather than from the beginning.
            animationView->backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
            animationView->play(animationView->currentProgress(), 1, platform::LottieLoopMode::loop);
        } else {
            animationView->play();
        }
    });
    return animationView;
}

}  // namespace kavri
