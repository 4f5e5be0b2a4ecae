/*
 * Finds what a person would see wrong in a laid-out view tree. `checkLayout` lays the root out,
 * then `Walk::visit` descends depth-first: it converts each view's frame to the root's coordinates
 * and skips hidden, transparent or unseen subtrees. It collects faults for controls outside their
 * ancestors' content areas, for controls or labels outside the safe area, and for labels whose
 * measured text does not fit. Two things travel down the recursion: a stack of ancestors' content
 * areas and the area still visible through clipping ancestors. `describe` turns a fault into one
 * line of text.
 */
#include "LayoutCheck.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::layout_check {
namespace {

using platform::Rect;
using platform::View;

// Tolerance for rounding, used by every containment, overlap and fit test.
constexpr double kSlack = 0.5;

// `inner` may overhang `outer` by up to kSlack on each side: with outer minX 10, an inner minX of
// 9.6 passes and 9.4 fails.
bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
           inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    const double left = std::max(a.minX(), b.minX()), right = std::min(a.maxX(), b.maxX());
    const double top = std::max(a.minY(), b.minY()), bottom = std::min(a.maxY(), b.maxY());
    // Views that only touch, or overlap by a sliver of at most kSlack, count as not overlapping.
    if (right - left <= kSlack || bottom - top <= kSlack) return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

// The view's type without its namespaces.
std::string typeName(const View& view) {
    // `typeid` on a reference to a polymorphic view gives its dynamic type, so subclasses show
    // under their own names.
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    // When demangling fails, the mangled name is used as it is; `rfind` then keeps the part after
    // the last "::", so "kavri::platform::Button" becomes "Button".
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string pathStep(const View& view, size_t index) {
    std::string step = typeName(view) + "[" + std::to_string(index) + "]";
    if (!view.accessibilityIdentifier.empty()) step += "#" + view.accessibilityIdentifier;
    return step;
}

// Where a view's subviews can lie: a scroll view's whole content, another view's bounds.
Rect contentArea(const View& view) {
    // A scroll view's area is placed at 0,0 and spans the larger of its bounds and its content
    // size in each direction, so content smaller than the view still counts the view's own size.
    Rect area = view.bounds();
    if (const auto* scroll = dynamic_cast<const platform::ScrollView*>(&view)) {
        area = {0, 0, std::max(area.width(), scroll->contentSize().width),
                std::max(area.height(), scroll->contentSize().height)};
    }
    return area;
}

bool scrolls(const View& view) {
    const auto* scroll = dynamic_cast<const platform::ScrollView*>(&view);
    // A scroll view whose content fits within kSlack does not scroll, and its subviews stay
    // subject to the safe-area check.
    return scroll && (scroll->contentSize().height > scroll->bounds().height() + kSlack ||
                      scroll->contentSize().width > scroll->bounds().width() + kSlack);
}

// The size the label's text takes with no line limit and no truncation, on the label's width
// where it wraps and on one unbounded line where it does not; and the height of the lines it may
// show.
struct TextNeeds {
    platform::Size whole;
    double shownHeight = 0;
};

TextNeeds measure(const platform::Label& label) {
    const auto& style = label.textStyle();
    // Only exactly one line counts as not wrapping; 0 means no limit.
    const bool wraps = style.numberOfLines != 1;
    platform::TextStyle unlimited = style;
    unlimited.numberOfLines = 0;
    unlimited.lineBreakMode = platform::LineBreakMode::byWordWrapping;
    const double width = wraps ? label.bounds().width() : 0;
    TextNeeds needs;
    needs.whole = platform::TextLayout(label.attributedText(), unlimited, width).size();
    // With a limit above one line, the label's own style gives the height of the lines it may
    // show; otherwise the whole height serves, so that comparison cannot fail.
    needs.shownHeight = style.numberOfLines > 1
                            ? platform::TextLayout(label.attributedText(), style, width).size().height
                            : needs.whole.height;
    return needs;
}

struct Walk {
    View& root;
    Rect safeArea;
    std::vector<LayoutFault> faults;

    struct Ancestor {
        Rect content;  // contentArea() in the root's coordinates
        bool scrollView;
    };

    void visit(View& view, const std::string& path, std::vector<Ancestor>& ancestors, const Rect& seenArea,
               bool inScrollingContent) {
        // A hidden or nearly transparent view is skipped together with all its subviews.
        if (view.isHidden() || view.alpha() < 0.01) return;
        const Rect frame = view.convertRect(view.bounds(), &root);
        // Nothing of the view shows: neither it nor its subviews can be seen.
        const auto seen = intersection(frame, seenArea);
        // `seenArea` has already been narrowed by every clipping ancestor.
        if (!seen) return;
        const auto* label = dynamic_cast<const platform::Label*>(&view);
        const bool control = dynamic_cast<const platform::Control*>(&view) != nullptr;
        if (control) {
            // Up to the nearest scroll view: content beyond a scroll view's own frame is what
            // scrolling brings into view.
            for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
                // Ancestors are checked from the nearest outward; only the first one the control
                // leaves is reported. The root itself has no ancestors, so a control at the root
                // is never checked here.
                if (!within(frame, ancestor->content)) {
                    faults.push_back({LayoutFault::Kind::outsideContainer, path, frame, ancestor->content, {}});
                    break;
                }
                // The scroll view's own content is checked, but none of its ancestors.
                if (ancestor->scrollView) break;
            }
        }
        if ((control || label) && !inScrollingContent && !within(frame, safeArea)) {
            faults.push_back({LayoutFault::Kind::outsideSafeArea, path, frame, safeArea, {}});
        }
        if (label && !label->text().empty()) checkText(*label, path, frame);

        const Rect content = view.convertRect(contentArea(view), &root);
        Rect seenInside = seenArea;
        // A clipping view whose frame leaves nothing visible hides all its subviews; the return
        // comes before the push, so the ancestor stack stays balanced.
        if (view.clipsToBounds()) {
            const auto clipped = intersection(seenArea, frame);
            if (!clipped) return;
            seenInside = *clipped;
        }
        // Pushed before the recursion and popped after it, so the stack always holds exactly the
        // current view's ancestors.
        ancestors.push_back({content, dynamic_cast<const platform::ScrollView*>(&view) != nullptr});
        // Whether this view scrolls affects only its descendants; the view itself was checked with
        // the flag passed in.
        const bool scrolling = inScrollingContent || scrolls(view);
        const auto subviews = view.subviews();  // a copy: nothing here changes the tree, but be safe
        for (size_t i = 0; i < subviews.size(); ++i) {
            visit(*subviews[i], path + " > " + pathStep(*subviews[i], i), ancestors, seenInside, scrolling);
        }
        ancestors.pop_back();
    }

    void checkText(const platform::Label& label, const std::string& path, const Rect& frame) {
        const TextNeeds needs = measure(label);
        const auto bounds = label.bounds();
        // The last test catches a line limit that is too small: a two-line label whose text needs
        // three lines is clipped even in a frame tall enough for three.
        const bool fits = needs.whole.width <= bounds.width() + kSlack &&
                          needs.whole.height <= bounds.height() + kSlack &&
                          needs.whole.height <= needs.shownHeight + kSlack;
        if (!fits) {
            // For this kind, `limit` carries the size the text needs, with its origin at 0,0.
            faults.push_back({LayoutFault::Kind::textClipped, path, frame,
                              Rect{0, 0, needs.whole.width, needs.whole.height}, label.text()});
        }
    }
};

std::string show(const Rect& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g x %g)", rect.x(), rect.y(), rect.width(), rect.height());
    return text;
}

}  // namespace

std::string LayoutFault::describe() const {
    switch (kind) {
        case Kind::outsideContainer:
            return "control outside its container: " + viewPath + " at " + show(frame) + ", container " + show(limit);
        case Kind::outsideSafeArea:
            return "outside the safe area: " + viewPath + " at " + show(frame) + ", safe area " + show(limit);
        case Kind::textClipped:
            // The needed size is truncated to whole points in the message.
            return "text clipped: " + viewPath + " \"" + text + "\" needs " + std::to_string(int(limit.width())) +
                   " x " + std::to_string(int(limit.height())) + " in " + show(frame);
    }
    // Reached only for a value outside the enum.
    return {};
}

std::vector<LayoutFault> checkLayout(View& root, const Rect& safeArea) {
    // Lays the tree out first, so that frames and bounds are current before any are read.
    root.layoutIfNeeded();
    Walk walk{root, safeArea, {}};
    std::vector<Walk::Ancestor> ancestors;
    // The root's path step uses index 0, and the visible area starts as the root's bounds.
    walk.visit(root, pathStep(root, 0), ancestors, root.bounds(), false);
    return std::move(walk.faults);
}

std::vector<LayoutFault> checkLayout(platform::Window& window) {
    return checkLayout(window, platform::insetRect(window.bounds(), window.windowSafeAreaInsets()));
}

}  // namespace kavri::layout_check
