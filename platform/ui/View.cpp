/*
 * Implements the view tree behind View: geometry, where a frame is placed in the superview and a
 * transform is applied about the frame's centre; ownership, where each superview holds its
 * subviews strongly and each subview keeps a raw back pointer; and hit-testing, coordinate
 * conversion, first-responder handling and autoresizing. Points move between a view and its
 * superview through toSuperview and fromSuperview, which undo each other, and convertPoint and
 * hitTest chain them along the tree. Moving a view in the tree runs detachFromParent, updates the
 * back pointer, then calls didMoveToSuperview and, when the window changed, didMoveToWindow for
 * the whole moved subtree. Layout requests flag the view and every ancestor, so a pass from the
 * root can find them.
 */
#include "platform/ui/View.hpp"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/MainThread.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/LayoutEngine.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

// A view whose alpha is below this takes no touch, even though it may still be drawn faintly.
constexpr double kMinimumTouchableAlpha = 0.01;
constexpr Color kDefaultTint = Color::rgba(0, 122.0 / 255, 1);

/// Maps a point of `view`'s bounds coordinates to its superview's coordinates.
Point toSuperview(const View& view, Point p) {
    Rect f = view.frame();
    Point b = view.bounds().origin;
    // Offset from the untransformed frame's centre, because the transform applies about the
    // centre. Example: frame {10,20,100,50}, bounds origin {0,0}, identity transform: p (0,0)
    // gives (-50,-25), then (-50+60, -25+45) = (10,20), the frame's corner.
    Point fromCenter{p.x - b.x - f.width() / 2, p.y - b.y - f.height() / 2};
    Point t = view.transform().apply(fromCenter);
    return {t.x + f.midX(), t.y + f.midY()};
}

Point fromSuperview(const View& view, Point p) {
    Rect f = view.frame();
    Point b = view.bounds().origin;
    // Exact inverse of toSuperview: undo the transform about the frame centre, then add back the
    // half size and the bounds origin.
    Point t = view.transform().inverted().apply({p.x - f.midX(), p.y - f.midY()});
    return {t.x + f.width() / 2 + b.x, t.y + f.height() / 2 + b.y};
}

/// Shares `delta`, the change of the superview's extent along one axis, among the flexible parts
/// of a subview's placement on that axis (leading margin, size, trailing margin) in proportion to
/// their extents before the change, or evenly when those are all zero.
void resizeAlongAxis(double& origin, double& size, double oldExtent, double delta, bool leadingFlexible,
                     bool sizeFlexible, bool trailingFlexible) {
    // The trailing margin is never stored; it is whatever the new extent leaves after origin and
    // size. Example: origin 10, size 80, old extent 100, delta 50, all flexible: parts 10/80/10 of
    // 100, so origin becomes 15 and size 120, leaving a trailing margin of 15. A negative margin
    // counts as zero, and a size never shrinks below zero.
    if (delta == 0 || !(leadingFlexible || sizeFlexible || trailingFlexible)) return;
    const double leading = leadingFlexible ? std::max(0.0, origin) : 0;
    const double own = sizeFlexible ? size : 0;
    const double trailing = trailingFlexible ? std::max(0.0, oldExtent - origin - size) : 0;
    const double total = leading + own + trailing;
    const int count = int(leadingFlexible) + int(sizeFlexible) + int(trailingFlexible);
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    if (leadingFlexible) origin += share(leading);
    if (sizeFlexible) size = std::max(0.0, size + share(own));
}

}  // namespace

// The layer sits at its own origin with the view's size; position and transform stay on the view.
// owningView is a raw back pointer to this view.
View::View(const Rect& frame) : frame_(frame), layer_(std::make_shared<Layer>()) {
    KAVRI_ASSERT_MAIN_THREAD();
    layer_->frame = {0, 0, frame.width(), frame.height()};
    layer_->owningView = this;
}

View::~View() {
    // Subviews held elsewhere can outlive this view, so their raw back pointers are cleared here.
    for (auto& sub : subviews_) sub->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    KAVRI_ASSERT_MAIN_THREAD();
    // The old size is read before setFrameFromLayout overwrites frame_. Subviews are autoresized
    // only when the size changed, not on a move.
    Size oldSize = frame_.size;
    setFrameFromLayout(frame);
    if (oldSize != frame.size) resizeSubviews(oldSize);
}

void View::setFrameFromLayout(const Rect& frame) {
    // An unchanged frame returns before the Animator is told anything. A move that keeps the size
    // does not ask for layout or redrawing.
    if (frame == frame_) return;
    Animator::shared().noteChange(*this);
    bool resized = frame.size != frame_.size;
    frame_ = frame;
    layer_->frame = {0, 0, frame.width(), frame.height()};
    if (resized) {
        needsLayout_ = true;
        needsDisplay_ = true;
    }
}

void View::setBounds(const Rect& bounds) {
    KAVRI_ASSERT_MAIN_THREAD();
    // The centre is kept and the frame takes the new size around it. Example: centre (60,45) with
    // bounds {0,0,40,20} gives frame {40,35,40,20}.
    boundsOrigin_ = bounds.origin;
    Point c = center();
    setFrame({c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()});
}

void View::setCenter(Point center) {
    KAVRI_ASSERT_MAIN_THREAD();
    setFrame({center.x - frame_.width() / 2, center.y - frame_.height() / 2, frame_.width(), frame_.height()});
}

void View::setTransform(const AffineTransform& transform) {
    KAVRI_ASSERT_MAIN_THREAD();
    Animator::shared().noteChange(*this);
    transform_ = transform;
}

void View::resizeSubviews(Size oldSize) {
    double dw = frame_.width() - oldSize.width;
    double dh = frame_.height() - oldSize.height;
    for (auto& sub : subviews_) {
        // Subviews placed by constraints, and those without a mask, keep their frame. Each
        // subview's setFrame then autoresizes its own subviews whenever its size changed.
        if (!sub->translatesAutoresizingMaskIntoConstraints || sub->autoresizingMask == autoresizingNone) continue;
        Rect f = sub->frame_;
        const uint8_t mask = sub->autoresizingMask;
        resizeAlongAxis(f.origin.x, f.size.width, oldSize.width, dw, mask & flexibleLeftMargin, mask & flexibleWidth,
                        mask & flexibleRightMargin);
        resizeAlongAxis(f.origin.y, f.size.height, oldSize.height, dh, mask & flexibleTopMargin, mask & flexibleHeight,
                        mask & flexibleBottomMargin);
        sub->setFrame(f);
    }
    setNeedsLayout();
}

// Hierarchy.

void View::addSubview(const std::shared_ptr<View>& view) {
    KAVRI_ASSERT_MAIN_THREAD();
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    KAVRI_ASSERT_MAIN_THREAD();
    // isDescendant(*view) means view is this view or one of its ancestors, so adding it would make
    // a cycle. A null view is ignored too.
    if (!view || view.get() == this || isDescendant(*view)) return;
    // Read before the move, so notifyMovedToWindow can tell whether the window changed.
    Window* oldWindow = view->window();
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t current = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts the later subviews down one place. Example: [A,B,C] with A moved to index
        // 3 becomes [B,C] and index 2, giving [B,C,A].
        if (index > current) --index;
    } else {
        view->detachFromParent();
    }
    // Out-of-range indices clamp, so they append; the last subview is the front-most.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    // A reorder within the same superview still calls didMoveToSuperview, while didMoveToWindow
    // fires only when the window changes.
    view->didMoveToSuperview();
    view->notifyMovedToWindow(oldWindow);
    setNeedsLayout();
}

void View::insertSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview) {
    KAVRI_ASSERT_MAIN_THREAD();
    // When belowSubview is not a subview, the index is the count, so the view goes to the front.
    auto it = std::find(subviews_.begin(), subviews_.end(), belowSubview);
    insertSubview(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto it = std::find(subviews_.begin(), subviews_.end(), aboveSubview);
    // A missing aboveSubview also puts the view at the front.
    insertSubview(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::detachFromParent() {
    View* parent = superview_;
    if (!parent) return;
    auto& siblings = parent->subviews_;
    // Erasing can drop the last reference to this view, so callers must hold their own shared_ptr
    // while this runs, as removeFromSuperview and insertSubview do.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](auto& v) { return v.get() == this; }),
                   siblings.end());
    superview_ = nullptr;
    parent->setNeedsLayout();
}

void View::removeFromSuperview() {
    KAVRI_ASSERT_MAIN_THREAD();
    // Keeps this view alive through detachFromParent.
    auto self = weak_from_this().lock();  // the superview may hold the last reference
    Window* oldWindow = window();
    if (!superview_) return;
    if (oldWindow) {
        auto responder = oldWindow->firstResponder();
        // A first responder inside the removed subtree, this view included, is resigned while it
        // still has its window.
        if (responder && responder->isDescendant(*this)) responder->resignFirstResponder();
    }
    detachFromParent();
    didMoveToSuperview();
    notifyMovedToWindow(oldWindow);
}

void View::notifyMovedToWindow(Window* oldWindow) {
    Window* now = window();
    if (now == oldWindow) return;
    // Parents are told before their children, and each view records the new window in lastWindow_.
    std::function<void(View&)> visit = [&](View& v) {
        v.lastWindow_ = now;
        v.didMoveToWindow();
        for (auto& sub : v.subviews_) visit(*sub);
    };
    visit(*this);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves the view to the end, the front-most place; the other subviews keep their order.
    std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves the view to index 0, the back; the others shift up by one in order.
    std::rotate(subviews_.begin(), it, it + 1);
}

bool View::isDescendant(const View& ancestor) const {
    // Starts at this view, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_) {
        if (v == &ancestor) return true;
    }
    return false;
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // Only a root that is a Window gives a window; a detached tree gives null.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

View& View::rootView() {
    View* v = this;
    while (v->superview_) v = v->superview_;
    return *v;
}

// Appearance.

void View::setHidden(bool hidden) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    // The superview relayouts because its arrangement may depend on which subviews are shown.
    if (auto parent = superview()) parent->setNeedsLayout();
}

void View::setAlpha(double alpha) {
    KAVRI_ASSERT_MAIN_THREAD();
    Animator::shared().noteChange(*this);
    // Example: 1.5 becomes 1, and -0.2 becomes 0.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void View::setBackgroundColor(std::optional<Color> color) {
    KAVRI_ASSERT_MAIN_THREAD();
    Animator::shared().noteChange(*this);
    layer_->backgroundColor = color;
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_) return *v->tintColor_;
    }
    return kDefaultTint;
}

void View::setTintColor(std::optional<Color> color) {
    KAVRI_ASSERT_MAIN_THREAD();
    tintColor_ = color;
    // Only this view is flagged for redrawing here.
    needsDisplay_ = true;
}

// Interaction.

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (!recognizer) return;
    // A null recognizer is ignored. The recognizer gets only a weak reference back to the view.
    recognizer->attach(weak_from_this());
    recognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->attach({});
    recognizers_.erase(it);
}

bool View::pointInside(Point point) const {
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point) {
    return deepestTakingTouches(point, false);
}

std::shared_ptr<View> View::hitTestAtRest(Point point) {
    return deepestTakingTouches(point, true);
}

std::shared_ptr<View> View::deepestTakingTouches(Point point, bool atRest) {
    KAVRI_ASSERT_MAIN_THREAD();
    // Because a view must contain the point itself, a subview sticking out of its superview's
    // bounds cannot be hit there.
    if (!takesTouches(atRest) || !pointInside(point)) return nullptr;
    // Reverse order, so the front-most subview is tried first and wins where subviews overlap.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const Point inSubview = fromSuperview(**it, point);
        // hitTest is virtual, so a subclass's hit test takes part here; hitTestAtRest always comes
        // back to this function.
        if (auto hit = atRest ? (*it)->hitTestAtRest(inSubview) : (*it)->hitTest(inSubview)) return hit;
    }
    // shared_from_this needs the view to be owned by a shared_ptr.
    return shared_from_this();
}

bool View::takesTouches(bool atRest) const {
    return !hidden_ && alpha_ >= kMinimumTouchableAlpha && isUserInteractionEnabled && !leavingScreen_ &&
           (atRest || !movesItself());
}

bool View::movesItself() const {
    return transitions_ > 0 || Animator::shared().refusesTouches(*this);
}

bool View::isReachableByTouch() const {
    for (const View* v = this; v; v = v->superview_) {
        // Each step uses the motion-aware test, so a view inside a moving ancestor is unreachable.
        if (!v->takesTouches()) return false;
    }
    return true;
}

bool View::isInMotion() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->movesItself()) return true;
    }
    return false;
}

Point View::convertPoint(Point point, const View* toView) const {
    Point p = point;
    const View* v = this;
    while (v) {
        // When toView is this view or an ancestor, the walk ends here.
        if (v == toView) return p;
        View* parent = v->superview_;
        if (!parent) break;
        p = toSuperview(*v, p);
        v = parent;
    }
    // A null toView asks for the root's coordinates.
    if (!toView) return p;
    // p is now in the root's coordinates: walk down to toView.
    std::vector<const View*> chain;
    for (const View* t = toView; t; t = t->superview_) chain.push_back(t);
    // rbegin() is toView's root, skipped because p is already in its coordinates; each later step
    // goes one level down.
    for (auto it = chain.rbegin() + 1; it < chain.rend(); ++it) p = fromSuperview(**it, p);
    return p;
}

Rect View::convertRect(const Rect& rect, const View* toView) const {
    Point corners[4] = {
        {rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    // The result is the axis-aligned box around the four converted corners, so under a 90-degree
    // rotation a 100x50 rect comes out 50x100.
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (Point c : corners) {
        Point p = convertPoint(c, toView);
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

// Responder.

bool View::becomeFirstResponder() {
    KAVRI_ASSERT_MAIN_THREAD();
    Window* w = window();
    if (!w || !canBecomeFirstResponder()) return false;
    auto current = w->firstResponder();
    if (current.get() == this) return true;
    // The current responder may refuse to resign, and then this view does not take the focus.
    if (current && !current->resignFirstResponder()) return false;
    return w->setFirstResponder(shared_from_this());
}

bool View::resignFirstResponder() {
    KAVRI_ASSERT_MAIN_THREAD();
    Window* w = window();
    // Always returns true, even when this view did not have the focus.
    if (w && w->firstResponder().get() == this) w->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const {
    Window* w = window();
    return w && w->firstResponder().get() == this;
}

// The force flag is ignored. Returns false when no first responder lies in this subtree.
bool View::endEditing(bool) {
    KAVRI_ASSERT_MAIN_THREAD();
    Window* w = window();
    auto responder = w ? w->firstResponder() : nullptr;
    if (!responder || !responder->isDescendant(*this)) return false;
    return responder->resignFirstResponder();
}

// Layout.

void View::setNeedsLayout() {
    KAVRI_ASSERT_MAIN_THREAD();
    // Every ancestor is flagged so a pass started from the root can find this view.
    for (View* v = this; v; v = v->superview_) v->needsLayout_ = true;
}

void View::layoutIfNeeded() {
    KAVRI_ASSERT_MAIN_THREAD();
    // The pass always runs from the root, laying out the whole hierarchy.
    LayoutEngine::layoutIfNeeded(rootView());
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (constraint) constraint->setActive(true);
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    KAVRI_ASSERT_MAIN_THREAD();
    LayoutConstraint::activate(constraints);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (constraint) constraint->setActive(false);
}

Size View::sizeThatFits(Size) const {
    Size intrinsic = intrinsicContentSize();
    // Dimensions without an intrinsic value keep the current frame's. Example: intrinsic {-1,44}
    // with a 200x30 frame gives {200,44}. The size argument is not used.
    return {intrinsic.width == kNoIntrinsicMetric ? frame_.width() : intrinsic.width,
            intrinsic.height == kNoIntrinsicMetric ? frame_.height() : intrinsic.height};
}

void View::sizeToFit() {
    KAVRI_ASSERT_MAIN_THREAD();
    Size fit = sizeThatFits(frame_.size);
    // Keeps the origin; the new size autoresizes subviews through setFrame.
    setFrame({frame_.origin, fit});
}

Size View::systemLayoutSizeFitting(Size targetSize) {
    KAVRI_ASSERT_MAIN_THREAD();
    return LayoutEngine::fittingSize(*this, targetSize);
}

LayoutPriority View::contentHuggingPriority(LayoutAxis axis) const {
    // Indexed by axis: horizontal at 0, vertical at 1.
    return hugging_[static_cast<int>(axis)];
}
void View::setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis) {
    KAVRI_ASSERT_MAIN_THREAD();
    hugging_[static_cast<int>(axis)] = priority;
    setNeedsLayout();
}
LayoutPriority View::contentCompressionResistancePriority(LayoutAxis axis) const {
    return compression_[static_cast<int>(axis)];
}
void View::setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis) {
    KAVRI_ASSERT_MAIN_THREAD();
    compression_[static_cast<int>(axis)] = priority;
    setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const {
    Window* w = window();
    if (!w) return {};
    EdgeInsets windowInsets = w->windowSafeAreaInsets();
    if (static_cast<const View*>(w) == this) return windowInsets;
    // Each inset is how far the window's inset reaches into this view. Example: window top inset
    // 47 and the view's top at window y 20 gives 27; a view starting at y 100 gives 0.
    Rect r = convertRect(bounds(), w);
    Rect wb = w->bounds();
    return {std::max(0.0, windowInsets.top - r.minY()), std::max(0.0, windowInsets.left - r.minX()),
            std::max(0.0, r.maxY() - (wb.maxY() - windowInsets.bottom)),
            std::max(0.0, r.maxX() - (wb.maxX() - windowInsets.right))};
}

void View::contentChanged() {
    needsDisplay_ = true;
    // This marks layout up the ancestor chain as well, since a parent's layout may depend on this
    // view's size.
    invalidateIntrinsicContentSize();
}

void View::draw(GraphicsContext&, const Rect&) {}

void View::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                   Animator::Completion completion) {
    Animator::shared().animate(duration, delay, curve, animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationCurve curve, uint8_t options,
                   const std::function<void()>& animations, Animator::Completion completion) {
    Animator::shared().animate(duration, delay, curve, options, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, Animator::Completion completion) {
    // The short form animates at once with the easeInOut curve.
    animate(duration, 0, AnimationCurve::easeInOut, animations, std::move(completion));
}

}  // namespace kavri::platform
