#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/ui/Animator.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/LayoutConstraint.hpp"

namespace kavri::platform {

class GestureRecognizer;
class GraphicsContext;
class Window;

/// How a view follows a change of its superview's size: which of its size and its margins to the
/// superview's edges stretch. A change along an axis is shared among that axis's flexible parts in
/// proportion to their sizes before the change; the parts that are not flexible keep their size.
enum AutoresizingMask : uint8_t {
    autoresizingNone = 0,
    flexibleWidth = 1,
    flexibleHeight = 2,
    flexibleLeftMargin = 4,
    flexibleRightMargin = 8,
    flexibleTopMargin = 16,
    flexibleBottomMargin = 32,
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right };

enum class LayoutAxis { horizontal, vertical };

/// Accessibility traits (bits), as a scripted user or a test reads them.
enum AccessibilityTrait : uint32_t {
    traitNone = 0,
    traitButton = 1,
    traitLink = 2,
    traitImage = 4,
    traitStaticText = 8,
    traitHeader = 16,
    traitSelected = 32,
    traitNotEnabled = 64,
    traitAdjustable = 128,
    traitUpdatesFrequently = 256,
};

/// Marks an intrinsic dimension the view does not have.
constexpr double kNoIntrinsicMetric = -1;

/// A rectangle in a view tree: geometry, hierarchy, appearance, layout and accessibility.
///
/// Geometry is in points. `frame` is the untransformed rectangle in the superview's coordinates;
/// `transform` (scale, mirror) is applied about the centre when drawn and hit-tested. The
/// bounds origin shifts the content (a scroll view's offset).
///
/// Layout: views with translatesAutoresizingMaskIntoConstraints off are placed by the active
/// constraints of their hierarchy (see LayoutEngine); the others keep their frame and follow their
/// superview's size by their autoresizing mask. layoutIfNeeded() lays out the whole hierarchy
/// when any part asked for it, then calls layoutSubviews() on the views that asked.
///
/// Views are made with std::make_shared and live in std::shared_ptr; a superview holds its
/// subviews strongly, a subview its superview weakly. Main thread only.
class View : public Object, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry.
    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBounds(const Rect& bounds);
    Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Hierarchy.
    /// The superview (null also while the superview is not held by a shared_ptr).
    std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendant(const View& ancestor) const;
    /// The window the view is in, if any.
    Window* window() const;
    /// The topmost ancestor (the view itself without a superview).
    View& rootView();
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Appearance.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
    /// The tint of the view, or the nearest ancestor's, or the platform's default blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    ContentMode contentMode = ContentMode::scaleToFill;
    int tag = 0;
    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // Interaction.
    bool isUserInteractionEnabled = true;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    /// The deepest visible, interactive view under `point` (in this view's coordinates) that is
    /// not in motion.
    virtual std::shared_ptr<View> hitTest(Point point);
    /// The view that would take a touch at `point` once everything stood still: hitTest's answer
    /// with the views in motion counted as at rest.
    std::shared_ptr<View> hitTestAtRest(Point point);
    virtual bool pointInside(Point point) const;
    /// A touch beginning on this view (window coordinates), before its gesture recognisers see it.
    /// A view that answers touches itself overrides this and returns true, which keeps the touch
    /// from its superviews; the default leaves the touch to them.
    virtual bool touchesBegan(Point windowPoint) {
        (void)windowPoint;
        return false;
    }
    /// Whether taps can reach this view: it and every ancestor are visible, interactive and not
    /// in motion.
    bool isReachableByTouch() const;
    /// True while a running animation that does not allow user interaction changed this view or
    /// an ancestor, or a transition moves the screen it is on: such a view and everything inside
    /// it take no touch until that has ended (a touch there goes to what lies below), as a
    /// person cannot aim at what is still moving into place.
    bool isInMotion() const;
    /// Counted by view controllers over an animated presentation, push or pop of the screen this
    /// view shows; the view is in motion until each has ended.
    void beginTransition() { ++transitions_; }
    void endTransition() {
        if (transitions_ > 0) --transitions_;
    }
    /// Set by a view controller while it animates this view off the screen (it is being
    /// dismissed): the view and its subviews take no touch, whatever isUserInteractionEnabled
    /// says (which stays its owner's), and a touch there goes to what lies below.
    void setLeavingScreen(bool leaving) { leavingScreen_ = leaving; }
    bool isLeavingScreen() const { return leavingScreen_; }

    // Coordinate conversion (transforms included).
    Point convertPoint(Point point, const View* toView) const;
    Rect convertRect(const Rect& rect, const View* toView) const;

    // Responder.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    /// Resigns the first responder inside this view; returns whether one was resigned.
    bool endEditing(bool force);

    // Layout.
    bool translatesAutoresizingMaskIntoConstraints = true;
    uint8_t autoresizingMask = autoresizingNone;
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    /// Constraints are solved in layoutIfNeeded(); these only ask for that pass.
    void setNeedsUpdateConstraints() { setNeedsLayout(); }
    void updateConstraintsIfNeeded() {}
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    /// The active constraints held by this view (those whose first item it is).
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

    virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    /// True for wrapping text, whose intrinsic height follows the width the layout gives it.
    virtual bool intrinsicHeightDependsOnWidth() const { return false; }
    void invalidateIntrinsicContentSize() { setNeedsLayout(); }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    /// The size the view's constraints give it with the target width kept (a zero or negative
    /// target height asks for the smallest height that satisfies them). The view takes that size.
    Size systemLayoutSizeFitting(Size targetSize);
    LayoutPriority contentHuggingPriority(LayoutAxis axis) const;
    void setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis);
    LayoutPriority contentCompressionResistancePriority(LayoutAxis axis) const;
    void setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis);

    /// Insets of the window's safe area that overlap this view (status bar, home indicator).
    EdgeInsets safeAreaInsets() const;

    LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::leading); }
    LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::trailing); }
    LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::left); }
    LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::right); }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::bottom); }
    LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::width); }
    LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::height); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::centerX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::centerY); }

    /// The safe-area guide: the view's bounds less its safeAreaInsets().
    struct SafeAreaGuide {
        LayoutItem item;
        LayoutAnchor leadingAnchor() const { return {item, LayoutAttribute::leading}; }
        LayoutAnchor trailingAnchor() const { return {item, LayoutAttribute::trailing}; }
        LayoutAnchor topAnchor() const { return {item, LayoutAttribute::top}; }
        LayoutAnchor bottomAnchor() const { return {item, LayoutAttribute::bottom}; }
        LayoutAnchor widthAnchor() const { return {item, LayoutAttribute::width}; }
        LayoutAnchor heightAnchor() const { return {item, LayoutAttribute::height}; }
        LayoutAnchor centerXAnchor() const { return {item, LayoutAttribute::centerX}; }
        LayoutAnchor centerYAnchor() const { return {item, LayoutAttribute::centerY}; }
    };
    SafeAreaGuide safeAreaLayoutGuide() { return {LayoutItem{weak_from_this(), true}}; }

    // Drawing.
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    /// Custom content, drawn over the background in the view's bounds coordinates.
    virtual void draw(GraphicsContext& context, const Rect& rect);

    // Accessibility.
    bool isAccessibilityElement = false;
    std::string accessibilityLabel;
    std::string accessibilityIdentifier;
    uint32_t accessibilityTraits = traitNone;
    void setAccessibilityTrait(uint32_t trait, bool on) {
        accessibilityTraits = on ? (accessibilityTraits | trait) : (accessibilityTraits & ~trait);
    }
    /// The text a person reads on the view (labels, buttons, fields); empty for plain views.
    virtual std::string visibleText() const { return {}; }

    // Animations (see Animator).
    static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                        Animator::Completion completion = nullptr);
    static void animate(double duration, const std::function<void()>& animations,
                        Animator::Completion completion = nullptr);
    /// With AnimationOptions bits.
    static void animate(double duration, double delay, AnimationCurve curve, uint8_t options,
                        const std::function<void()>& animations, Animator::Completion completion = nullptr);

protected:
    /// Subclasses with text or images call this when what they show changes size.
    void contentChanged();

private:
    friend class LayoutEngine;
    friend class LayoutConstraint;
    friend class Window;

    LayoutAnchor anchor(LayoutAttribute attribute) { return {LayoutItem{weak_from_this(), false}, attribute}; }
    /// Sets the frame as the layout pass computed it: no autoresizing of the subviews (the pass
    /// placed them too).
    void setFrameFromLayout(const Rect& frame);
    /// This view itself (its ancestors aside) answers hit-testing; `atRest`: were it not in motion.
    bool takesTouches(bool atRest = false) const;
    /// hitTest and hitTestAtRest: this view's deepest subview under `point` that takes touches,
    /// through each subview's own hit test, or this view itself.
    std::shared_ptr<View> deepestTakingTouches(Point point, bool atRest);
    /// This view itself (its ancestors aside) is moved by a transition or by a running animation
    /// that takes no touch meanwhile.
    bool movesItself() const;
    void resizeSubviews(Size oldSize);
    void detachFromParent();
    void notifyMovedToWindow(Window* oldWindow);

    Rect frame_;
    Point boundsOrigin_;
    AffineTransform transform_;
    View* superview_ = nullptr;  // cleared by the superview when it lets the view go or dies
    std::vector<std::shared_ptr<View>> subviews_;
    std::shared_ptr<Layer> layer_;
    bool hidden_ = false;
    double alpha_ = 1;
    bool leavingScreen_ = false;
    int transitions_ = 0;
    std::optional<Color> tintColor_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    LayoutPriority hugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
    LayoutPriority compression_[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    Window* lastWindow_ = nullptr;
};

}  // namespace kavri::platform
