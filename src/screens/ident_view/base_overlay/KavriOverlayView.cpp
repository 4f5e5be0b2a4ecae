/*
 * Implements the shared overlay behaviour: finding and loading a layout by the class's type name,
 * sliding the root view in and out, routing close() to a composite or the presenter, the loading
 * indicator and check mark, and following the connection notification. The constructor registers a
 * handler that reaches the overlay only through a ConnectionLink; the destructor cuts that link
 * before unregistering. The handler hops to the main queue and calls onNetworkStatusChanged only
 * while the overlay lives and has a root view. setupLoadingView, showDefaultLoading,
 * hideLoadingView and cleanup all work on the one lottieImageView, with isShowingLoadingCircle
 * guarding the default indicator.
 */
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "basics/KavriNotificationCenter.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

namespace {

// A key with no configured animation gives an empty string; setupLoadingView treats that as "use
// the frame images", while showDefaultLoading and showCheckedMark pass it to the loader as it is.
std::string animationSource(AssetAnimationKey key) {
    return KavriAnimationAssets::asset(key).value_or("");
}

// Makes a type_info name readable with the Itanium ABI demangler; when status is not 0 or no
// buffer comes back, the raw name is used. std::free accepts the null result of a failed demangle.
std::string demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

}  // namespace

/// The connection handler's only way to its overlay, made before the overlay has an owner (so
/// before it has a weak reference of its own). The handler runs on the posting thread, maybe
/// while the overlay is being destroyed on another: it takes the overlay's weak reference under
/// the lock, and the destructor detaches under the same lock before any part of the base goes
/// away. A handler thus gets a weak reference that is safe to lock, or none.
class KavriOverlayView::ConnectionLink {
public:
    // Keeps a plain pointer because the constructor runs before any shared_ptr owns the overlay;
    // weak_from_this is read only later, in overlay().
    explicit ConnectionLink(KavriOverlayView& overlay) : overlay_(&overlay) {}

    std::weak_ptr<KavriOverlayView> overlay() const {
        std::lock_guard lock(mutex_);
        // For an overlay never put into a shared_ptr, weak_from_this gives an empty reference, so
        // the handler stops at its expired check.
        return overlay_ ? overlay_->weak_from_this() : std::weak_ptr<KavriOverlayView>();
    }
    void detach() {
        std::lock_guard lock(mutex_);
        // From here on every overlay() call returns an empty weak reference.
        overlay_ = nullptr;
    }

private:
    mutable std::mutex mutex_;
    KavriOverlayView* overlay_;
};

KavriOverlayView::KavriOverlayView() : KavriOverlayView(KavriNotificationCenter::shared()) {}

KavriOverlayView::KavriOverlayView(NotificationCenterProtocol& center)
    : notificationCenter(center), connectionLink(std::make_shared<ConnectionLink>(*this)) {
    // `this` serves only as the observer key that removeObserver later matches.
    notificationCenter.addObserver(
        this,
        [link = connectionLink](const platform::Notification& notification) {
            websocketConnectionChanged(link->overlay(), notification);
        },
        Notifications::websocketConnectionChanged, nullptr);
}

KavriOverlayView::~KavriOverlayView() {
    // Detaching happens in the destructor body, before the enable_shared_from_this base is
    // destroyed, so a handler on another thread never reads a destroyed base. After that,
    // removeObserver stops further deliveries.
    connectionLink->detach();
    notificationCenter.removeObserver(this);
}

// Cuts after the last "::" and then after the last '.': "a::b::KavriAbortOverlay" and
// "Module.KavriAbortOverlay" both give "KavriAbortOverlay", and "ns::Mod.X" gives "X". A name
// ending in "::" or "." leaves nothing, so the result is none.
std::optional<std::string> KavriOverlayView::layoutNameOf(std::string_view typeName) {
    auto cut = typeName.rfind("::");
    if (cut != std::string_view::npos) typeName.remove_prefix(cut + 2);
    cut = typeName.rfind('.');
    if (cut != std::string_view::npos) typeName.remove_prefix(cut + 1);
    if (typeName.empty()) return std::nullopt;
    return std::string(typeName);
}

std::string KavriOverlayView::className(const std::type_info& type) {
    const auto name = demangled(type);
    // When no last part is left, the whole demangled name is returned instead.
    return layoutNameOf(name).value_or(name);
}

std::optional<std::string> KavriOverlayView::getXibFile(const std::type_info* from) const {
    // typeid(*this) yields the dynamic type, so a subclass gets its own layout name even when
    // called through the base; `from` lets a caller ask for another class's layout.
    return layoutNameOf(demangled(from ? *from : typeid(*this)));
}

std::shared_ptr<platform::View> KavriOverlayView::createView(const platform::Rect& frame) {
    // The new view is returned but not stored in `view`.
    return std::make_shared<platform::View>(frame);
}

void KavriOverlayView::onShow(const std::shared_ptr<KavriServiceBase>&) {}

void KavriOverlayView::cleanup() {
    // Dropping the animation and rewinding to 0 leaves the view blank for the next showing;
    // hideLoadingView then acts only if showDefaultLoading's flag is still set.
    if (lottieImageView) {
        lottieImageView->setAnimation(nullptr);
        lottieImageView->setCurrentProgress(0);
    }
    hideLoadingView();
}

void KavriOverlayView::close() {
    // A child of a composite closes the whole composite and never asks its own presenter. If
    // neither the composite nor the presenter is alive, nothing happens.
    if (auto composite = container.lock()) {
        composite->close();
        return;
    }
    // shared_from_this requires the overlay to be owned by a shared_ptr.
    if (auto owner = presenter.lock()) owner->removeOverlay(shared_from_this());
}

void KavriOverlayView::onNetworkStatusChanged(bool) {}

void KavriOverlayView::slideUp(std::function<void(bool finished)> completion) {
    if (!view) return;
    auto frame = view->frame();
    // Starts one full height below its place; an 800-high view is put at y = 800 and then animated
    // to y = 0.
    frame.origin.y = frame.size.height;
    view->setFrame(frame);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::View::animate(
        0.4, 0, platform::AnimationCurve::easeOut,
        [weakSelf] {
            auto self = weakSelf.lock();
            // The block re-checks because the overlay or its view may be gone by the time the
            // animation runs.
            if (!self || !self->view) return;
            auto moved = self->view->frame();
            moved.origin.y = 0;
            self->view->setFrame(moved);
            self->view->layoutIfNeeded();
        },
        std::move(completion));
}

void KavriOverlayView::slideDownAndClose() {
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::View::animate(
        0.3, 0, platform::AnimationCurve::easeIn,
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self || !self->view) return;
            auto moved = self->view->frame();
            moved.origin.y = moved.size.height;
            self->view->setFrame(moved);
            self->view->layoutIfNeeded();
        },
        [weakSelf](bool finished) {
            auto self = weakSelf.lock();
            // An interrupted slide (finished false) leaves the overlay on screen and registered.
            if (finished && self) self->close();
        });
}

void KavriOverlayView::websocketConnectionChanged(const std::weak_ptr<KavriOverlayView>& overlay,
                                                  const platform::Notification& notification) {
    auto found = notification.userInfo.find("status");
    // A notification without a bool "status" entry is ignored.
    if (found == notification.userInfo.end() || !std::holds_alternative<bool>(found->second)) return;
    // Skips queuing work for an overlay already gone; the lock on the main queue covers a release
    // that happens in between.
    if (overlay.expired()) return;
    const bool status = std::get<bool>(found->second);
    // The status is copied into the block so the UI work runs on the main queue, whatever thread
    // posted the notification.
    platform::DispatchQueue::main().async([weakSelf = overlay, status] {
        auto self = weakSelf.lock();
        // An overlay that never built its root view does not follow the connection.
        if (!self || !self->view) return;
        self->onNetworkStatusChanged(status);
    });
}

double KavriOverlayView::loadingSize() const {
    // Scales with the screen height: on a screen 1626 high the side is 117 × 1626 / 813 = 234
    // points, and on an 813-high screen it is 117.
    return LOADING_DEFAULT_SIZE * (platform::Screen::main().bounds().size.height / DESIGN_DEFAULT_HEIGHT);
}

std::shared_ptr<platform::AnimationView> KavriOverlayView::setupLoadingView(
    const std::shared_ptr<AnimatedImage>& loadingView, bool isUsingJson) {
    // Without an image view nothing is set up, and the current lottieImageView (possibly null) is
    // returned.
    if (!loadingView) return lottieImageView;
    const auto source = animationSource(AssetAnimationKey::kavri_platform_global_animationUrl_loading);
    // Every caller asks for the animation; the frame images are also what a caller that does
    // not gets.
    if (isUsingJson && !source.empty()) {
        setupLoadingJsonView(*loadingView, source);
    } else {
        setupLoadingImagesView(*loadingView);
    }
    // After the JSON path this is the new animation view; after the frame path it is whatever
    // lottieImageView held before.
    return lottieImageView;
}

void KavriOverlayView::setupLoadingImagesView(AnimatedImage& loadingView) {
    // Four bundle frames, played in turn 0.1 apart without reversing and tinted in the theme's
    // Primary colour.
    loadingView.setImages({"KAVRI_PROGRESS_1", "KAVRI_PROGRESS_2", "KAVRI_PROGRESS_3", "KAVRI_PROGRESS_4"}, true,
                          false);
    loadingView.setTintColor(KavriStyle::color(KavriStyle::Color::Primary));
    loadingView.autoreverse = false;
    loadingView.delay = 0.1;
    loadingView.animate();
}

void KavriOverlayView::setupLoadingJsonView(AnimatedImage& loadingView, const std::string& source) {
    // Replaces lottieImageView with a view the size of the image view's frame, so hideLoadingView
    // and cleanup later act on this one.
    lottieImageView = std::make_shared<platform::AnimationView>(loadingView.frame());
    auto animationView = lottieImageView;
    // Added to the image view's superview after it, so it draws on top, then pinned to the image
    // view's top, left, height and width.
    if (auto superview = loadingView.superview()) superview->addSubview(animationView);
    animationView->translatesAutoresizingMaskIntoConstraints = false;
    auto anchor = std::static_pointer_cast<platform::View>(loadingView.shared_from_this());
    platform::LayoutConstraint::activate({animationView->topAnchor().constraint(anchor->topAnchor()),
                                          animationView->leftAnchor().constraint(anchor->leftAnchor()),
                                          animationView->heightAnchor().constraint(anchor->heightAnchor()),
                                          animationView->widthAnchor().constraint(anchor->widthAnchor())});
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    std::weak_ptr<platform::AnimationView> weakView = animationView;
    // The load completes later; both the overlay and the view are held weakly, and a missing one
    // ends the completion.
    LottieAnimationExtension::loadedFrom(source, [weakSelf, weakView](std::shared_ptr<platform::LottieAnimation> anim) {
        auto self = weakSelf.lock();
        auto target = weakView.lock();
        if (!self || !target) return;
        target->setAnimation(std::move(anim));
        LottieAnimationExtension::setFilterColor(*target, KavriStyle::color(KavriStyle::Color::Primary));
        target->backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
        // Loops over the whole animation (0 to 1); pauseAndRestore lets it pause in the background
        // and resume.
        target->play(0, 1, platform::LottieLoopMode::loop);
    });
}

void KavriOverlayView::hideLoadingView() {
    // A second call, or a call without showDefaultLoading, does nothing. The view is only hidden;
    // the next showDefaultLoading removes it.
    if (!isShowingLoadingCircle) return;
    isShowingLoadingCircle = false;
    if (lottieImageView) lottieImageView->setHidden(true);
}

void KavriOverlayView::addCenteredBelowMiddle(const std::shared_ptr<platform::View>& subview) {
    // Used by both the indicator and the check mark: a square of loadingSize whose centre sits 30
    // points below the root view's centre. It needs a root view; both callers check for one first.
    const double size = loadingSize();
    view->addSubview(subview);
    subview->translatesAutoresizingMaskIntoConstraints = false;
    platform::LayoutConstraint::activate(
        {subview->widthAnchor().constraint(size), subview->heightAnchor().constraint(size),
         subview->centerXAnchor().constraint(view->centerXAnchor()),
         subview->centerYAnchor().constraint(view->centerYAnchor(), LOADING_WITH_CENTER_PADDING)});
}

void KavriOverlayView::showDefaultLoading(const std::optional<platform::Rect>& rect) {
    // The flag stays set until hideLoadingView, so repeated calls do not stack indicators.
    if (isShowingLoadingCircle) return;
    isShowingLoadingCircle = true;
    // Removes the previous animation view, whether showDefaultLoading or setupLoadingView made it,
    // before a new one is built.
    if (lottieImageView) lottieImageView->removeFromSuperview();
    // Without a root view no new view is made: the flag is still set, and the loaded animation
    // goes to whatever lottieImageView already holds, if anything.
    if (view) {
        lottieImageView = std::make_shared<platform::AnimationView>();
        if (!rect) {
            addCenteredBelowMiddle(lottieImageView);
        } else {
            // Centres the indicator in rect: for a rect at (100, 200) sized 200×100 with size 117,
            // leading = 100 + 100 − 58.5 = 141.5 and top = 200 + 50 − 58.5 = 191.5, so the centre
            // lands at (200, 250).
            const double size = loadingSize();
            view->addSubview(lottieImageView);
            lottieImageView->translatesAutoresizingMaskIntoConstraints = false;
            platform::LayoutConstraint::activate(
                {lottieImageView->widthAnchor().constraint(size), lottieImageView->heightAnchor().constraint(size),
                 lottieImageView->leadingAnchor().constraint(view->leadingAnchor(),
                                                             rect->minX() + rect->size.width / 2 - size / 2),
                 lottieImageView->topAnchor().constraint(view->topAnchor(),
                                                         rect->minY() + rect->size.height / 2 - size / 2)});
        }
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    LottieAnimationExtension::loadedFrom(animationSource(AssetAnimationKey::kavri_platform_global_animationUrl_loading),
                                         [weakSelf](std::shared_ptr<platform::LottieAnimation> anim) {
                                             auto self = weakSelf.lock();
                                             // lottieImageView is read when the load completes, so
                                             // if it was replaced meanwhile, the newest view gets
                                             // the animation.
                                             if (!self || !self->lottieImageView) return;
                                             self->lottieImageView->setAnimation(std::move(anim));
                                             self->lottieImageView->backgroundBehavior =
                                                 platform::LottieBackgroundBehavior::pauseAndRestore;
                                             self->lottieImageView->play(0, 1, platform::LottieLoopMode::loop);
                                         });
}

void KavriOverlayView::showCheckedMark() {
    // Each call replaces the previous check mark. The new view gets its label even without a root
    // view, but it is then neither added nor given an animation.
    if (checkedMarkView) checkedMarkView->removeFromSuperview();
    checkedMarkView = std::make_shared<platform::AnimationView>();
    checkedMarkView->isAccessibilityElement = true;
    checkedMarkView->accessibilityLabel =
        KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_tick_success);
    if (!view) return;
    addCenteredBelowMiddle(checkedMarkView);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    std::weak_ptr<platform::AnimationView> weakView = checkedMarkView;
    LottieAnimationExtension::loadedFrom(
        animationSource(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark),
        [weakSelf, weakView](std::shared_ptr<platform::LottieAnimation> anim) {
            auto self = weakSelf.lock();
            auto target = weakView.lock();
            if (!self || !target) return;
            target->setAnimation(std::move(anim));
            target->play();
        });
}

void KavriOverlayView::setupFromXibFile() {
    const auto name = getXibFile();
    // An unknown name loads nothing. `this` is passed as the owner so the layout can fill the
    // outlets; only the first top-level view is kept.
    auto objects = name ? platform::Nib::instantiate(*name, this) : std::vector<std::shared_ptr<platform::View>>{};
    view = objects.empty() ? nullptr : objects.front();
}

}  // namespace kavri
