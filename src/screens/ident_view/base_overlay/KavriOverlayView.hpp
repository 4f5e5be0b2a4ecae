#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/View.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayPresenting.hpp"

namespace kavri {

class AnimatedImage;
class KavriServiceBase;
class NotificationCenterProtocol;

/// One full-screen layer of the identification screen. It is not a view: it builds its root view
/// on request (createView), hears when that view is on screen (onShow) and when it was taken off
/// (cleanup), and asks to leave with close(). The presenter builds every overlay once and shows it
/// many times; each showing gets a fresh root view.
///
/// Lifetime: overlays live in std::shared_ptr (make them with std::make_shared). Every animation
/// block, asset completion and notification handler holds the overlay weakly, and the
/// connection observation is removed in the destructor, so nothing reaches a released overlay.
///
/// Main queue only, except the connection notification, which may be posted on any thread and
/// is handed to the main queue. Its handler may still be running when the overlay is destroyed
/// on another thread (a delivery under way when the observation is removed); it reaches the
/// overlay only through a weak reference, so it then does nothing.
class KavriOverlayView : public platform::Object, public std::enable_shared_from_this<KavriOverlayView> {
public:
    /// How far below the root view's centre the loading indicator and the check mark sit.
    const double LOADING_WITH_CENTER_PADDING = 30.0;
    /// Side of the loading indicator and the check mark on a screen DESIGN_DEFAULT_HEIGHT high.
    const double LOADING_DEFAULT_SIZE = 117.0;
    const double DESIGN_DEFAULT_HEIGHT = 813.0;

    /// Observes the connection on the framework's notification centre.
    KavriOverlayView();
    /// Observes the connection on `center`, which must outlive the overlay.
    explicit KavriOverlayView(NotificationCenterProtocol& center);
    ~KavriOverlayView() override;
    KavriOverlayView(const KavriOverlayView&) = delete;
    KavriOverlayView& operator=(const KavriOverlayView&) = delete;

    /// Set when the overlay is registered with a presenter; used by close().
    std::weak_ptr<KavriOverlayPresenting> presenter;
    /// The composite holding this overlay as a child (set by the composite's createView).
    std::weak_ptr<KavriOverlayView> container;
    /// The root view once built; it stays set after the overlay has left the screen.
    std::shared_ptr<platform::View> view;

    /// The layout name for a class: the last part of its type name ("a::b::KavriAbortOverlay" or
    /// "Module.KavriAbortOverlay" give "KavriAbortOverlay"); none when nothing is left. Without a
    /// class, the overlay's own. Families sharing one layout override this.
    virtual std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const;
    /// Builds the root view for `frame`. The base returns an empty view and keeps nothing;
    /// subclasses load their layout, keep the root view in `view` and return it.
    virtual std::shared_ptr<platform::View> createView(const platform::Rect& frame);
    /// The root view is on screen; `service` is the step whose state change chose the overlay.
    virtual void onShow(const std::shared_ptr<KavriServiceBase>& service);
    /// The root view was taken off the screen: stops and hides the loading indicator.
    virtual void cleanup();
    /// Asks to leave: a child closes its composite, a registered overlay asks its presenter.
    virtual void close();
    /// The channel to the server went down (false) or came back (true).
    virtual void onNetworkStatusChanged(bool status);
    /// Moves the root view one height down, then animates it to its place (0.4 s, ease-out).
    /// Without a root view nothing happens and the completion is never called.
    virtual void slideUp(std::function<void(bool finished)> completion = nullptr);
    /// Animates the root view out downwards (0.3 s, ease-in), then closes when the animation
    /// finished (an interrupted one does not close).
    virtual void slideDownAndClose();
    /// Turns an image view of the layout into the loading indicator: the configured loading
    /// animation laid over it, or, without one, the four progress frames tinted Primary.
    virtual std::shared_ptr<platform::AnimationView> setupLoadingView(const std::shared_ptr<AnimatedImage>& loadingView,
                                                                      bool isUsingJson);
    /// Hides the indicator shown by showDefaultLoading, if one is up.
    virtual void hideLoadingView();
    /// Plays the check-mark animation once, 30 points below the root view's centre.
    virtual void showCheckedMark();
    /// Shows the looping loading animation centred in `rect` (root view coordinates) or 30
    /// points below the root view's centre; nothing while one is up already.
    virtual void showDefaultLoading(const std::optional<platform::Rect>& rect = std::nullopt);

    /// Loads the layout named by getXibFile() with this overlay as owner; `view` becomes its
    /// first top-level view (none when the layout is unknown or empty).
    void setupFromXibFile();

    /// The last part of a type name, cut at "::" and ".".
    static std::optional<std::string> layoutNameOf(std::string_view typeName);
    /// The readable name of a class (for log lines).
    static std::string className(const std::type_info& type);
    std::string className() const { return className(typeid(*this)); }

    /// The loading and check-mark views (tests and subclasses inspect them).
    const std::shared_ptr<platform::AnimationView>& loadingAnimationView() const { return lottieImageView; }
    const std::shared_ptr<platform::AnimationView>& checkedMarkAnimationView() const { return checkedMarkView; }
    bool isShowingLoading() const { return isShowingLoadingCircle; }

    /// Side of the loading indicator and the check mark for the main screen's height.
    double loadingSize() const;

private:
    class ConnectionLink;

    static void websocketConnectionChanged(const std::weak_ptr<KavriOverlayView>& overlay,
                                           const platform::Notification& notification);
    void setupLoadingImagesView(AnimatedImage& loadingView);
    void setupLoadingJsonView(AnimatedImage& loadingView, const std::string& source);
    void addCenteredBelowMiddle(const std::shared_ptr<platform::View>& subview);

    NotificationCenterProtocol& notificationCenter;
    std::shared_ptr<ConnectionLink> connectionLink;
    std::shared_ptr<platform::AnimationView> lottieImageView;
    std::shared_ptr<platform::AnimationView> checkedMarkView;
    bool isShowingLoadingCircle = false;
};

}  // namespace kavri
