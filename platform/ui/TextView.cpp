/*
 * Holds an attributed string and a caret and keeps them in step with editing, taps and scrolling.
 * Anything that needs geometry builds a fresh TextLayout from the displayed text (links restyled)
 * and the view's style at the inset width, so no layout is kept between calls. Every edit passes
 * through replace, which asks the delegate, changes the string and moves the caret. Caret moves go
 * through showCaretAt, which scrolls the caret's line into sight and restarts the blink only while
 * the view is first responder. draw runs the scrolling again, since the bounds may have changed.
 */
#include "platform/ui/TextView.hpp"

#include <algorithm>

#include "platform/ui/Application.hpp"
#include "platform/ui/CaretStops.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kavri::platform {

TextView::TextView(const Rect& frame) : View(frame) {
    isAccessibilityElement = true;
    accessibilityTraits = traitStaticText;
}

void TextView::setText(const std::string& text) {
    setAttributedText(AttributedString(text));
}

void TextView::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    contentChanged();
    placeCaret(attributed_.length());
}

TextStyle TextView::style() const {
    // Unlimited lines with word wrapping, so a text view never truncates the way a one-line
    // TextStyle would.
    return {font, textColor, textAlignment, 0, LineBreakMode::byWordWrapping};
}

AttributedString TextView::displayed() const {
    AttributedString shown = attributed_;
    // Only the copy gets the link look, so text() and attributedText() return the runs as set;
    // each link keeps its own URL over linkTextAttributes.
    for (const auto& run : attributed_.runs) {
        if (run.attributes.link.empty()) continue;
        TextAttributes look = linkTextAttributes;
        look.link = run.attributes.link;
        shown.addAttributes(look, run.range);
    }
    return shown;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate can refuse before the view takes the focus. The caret is placed only after the
    // focus is taken, so placing it also scrolls within the view and starts the blink.
    if (auto d = delegate.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    Application::shared().keyboardWillShow();
    ScrollView::scrollToShow(*this);
    placeCaret(attributed_.length());
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    // Resigning a view that is not first responder succeeds without telling the delegate.
    if (!isFirstResponder()) return true;
    View::resignFirstResponder();
    caret_.stop(*this);
    Application::shared().keyboardWillHide();
    if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
    return true;
}

void TextView::replace(TextRange range, const std::string& replacement) {
    if (auto d = delegate.lock(); d && !d->textViewShouldChangeText(*this, range, replacement)) return;
    // Typed text takes no attributes of its own.
    attributed_.string = replacingCharacters(attributed_.string, range, replacement);
    contentChanged();
    // After what was put in, past the whole character it may have joined (an accent typed after
    // its letter).
    showCaretAt(CaretStops(attributed_.string).atOrAfter(range.location + utf16Length(replacement)));
    if (auto d = delegate.lock()) d->textViewDidChange(*this);
}

void TextView::placeCaret(size_t utf16Offset) {
    // Never inside a character a person sees (nor between the CR and LF of a line break): at its
    // start, within the text.
    showCaretAt(CaretStops(attributed_.string).atOrBefore(utf16Offset));
}

void TextView::showCaretAt(size_t stop) {
    // The position is kept even without the focus; scrolling and blinking wait until the view has
    // it.
    caret_.setPosition(stop);
    if (!isFirstResponder()) return;
    keepCaretInSight(*layoutText());
    caret_.restart(*this);
}

void TextView::insertText(const std::string& characters) {
    if (!isEditable) return;
    // A zero-length range at the caret: a pure insertion.
    replace({caret_.position(), 0}, characters);
}

void TextView::deleteBackward() {
    const TextRange before = CaretStops(attributed_.string).backspaceRange(caret_.position());
    // An empty range, or a view that is not editable, changes nothing and asks no delegate.
    if (!isEditable || before.length == 0) return;
    replace(before, "");
}

void TextView::deleteForward() {
    const TextRange after = CaretStops(attributed_.string).deleteRange(caret_.position());
    if (!isEditable || after.length == 0) return;
    replace(after, "");
}

void TextView::moveCaret(CaretMovement movement) {
    const size_t at = caret_.position();
    switch (movement) {
        case CaretMovement::left: showCaretAt(CaretStops(attributed_.string).before(at)); break;
        case CaretMovement::right: showCaretAt(CaretStops(attributed_.string).after(at)); break;
        // Home and End go through placeCaret, which snaps the layout's line ends to caret stops;
        // left and right come from the stops already.
        case CaretMovement::lineStart: placeCaret(layoutText()->lineRangeAt(at).location); break;
        case CaretMovement::lineEnd: placeCaret(layoutText()->lineRangeAt(at).end()); break;
    }
}

std::unique_ptr<TextLayout> TextView::layoutText() const {
    // Laid out at the width within the insets; each call lays the text out anew.
    return std::make_unique<TextLayout>(displayed(), style(), insetRect(bounds(), textContainerInset).width());
}

Point TextView::textOrigin() const {
    const Rect b = insetRect(bounds(), textContainerInset);
    // Scrolling moves the text up by the content offset.
    return {b.x(), b.y() - contentOffsetY_};
}

void TextView::keepCaretInSight(const TextLayout& layout) {
    const double visible = bounds().height();
    const double margins = textContainerInset.top + textContainerInset.bottom;
    // The scrolled length is the text height plus both vertical insets. With a view 100 high, text
    // 150 high and insets of 8 and 8, the length is 166, and an unfocused offset stays within
    // 0…66.
    const double length = layout.size().height + margins;
    if (!isScrollEnabled) {
        contentOffsetY_ = 0;
    } else if (isFirstResponder()) {
        const Rect caret = layout.caretRect(caret_.position());
        // Both insets are added below the caret, so its line shows with the margins around it.
        contentOffsetY_ =
            TextCaret::offsetShowing(contentOffsetY_, caret.minY(), caret.maxY() + margins, visible, length);
    } else {
        contentOffsetY_ = std::clamp(contentOffsetY_, 0.0, std::max(0.0, length - visible));
    }
}

bool TextView::interactWithLink(size_t utf16Offset) {
    if (!isSelectable && !isEditable) return false;
    // Runs are searched from the last, so the latest run covering the offset wins; a run covers
    // its location up to, but not including, its end.
    for (auto it = attributed_.runs.rbegin(); it != attributed_.runs.rend(); ++it) {
        const auto& run = *it;
        if (run.attributes.link.empty() || utf16Offset < run.range.location || utf16Offset >= run.range.end()) {
            continue;
        }
        auto d = delegate.lock();
        // With no delegate the link opens; a refusing delegate still counts as the link taking the
        // tap.
        if (!d || d->textViewShouldInteractWithURL(*this, run.attributes.link, run.range)) {
            Application::shared().open(run.attributes.link);
        }
        return true;
    }
    return false;
}

void TextView::tapAt(Point point) {
    auto layout = layoutText();
    // Where the text was when the finger came down: taking the focus scrolls it to the caret.
    const Point origin = textOrigin();
    const Point inText{point.x - origin.x, point.y - origin.y};
    // A tap on a link's character goes to the link and neither focuses the view nor moves the
    // caret.
    if (auto index = layout->characterIndexAt(inText)) {
        if (interactWithLink(*index)) return;
    }
    const double offsetSeen = contentOffsetY_;
    if (!isEditable || !becomeFirstResponder()) return;
    // Taking the focus may scroll to the caret at the end of the text. The offset seen when the
    // finger came down is restored, so the caret lands under the finger; the index comes from the
    // layout made before, relative to the text.
    contentOffsetY_ = offsetSeen;
    placeCaret(layout->insertionIndexAt(inText));
}

Size TextView::intrinsicContentSize() const {
    // A scrolling view takes no height from its text; otherwise the height is the laid-out text at
    // the current width plus the vertical insets.
    if (isScrollEnabled) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    double width = bounds().width() - textContainerInset.left - textContainerInset.right;
    Size text = TextLayout(displayed(), style(), width).size();
    return {kNoIntrinsicMetric, text.height + textContainerInset.top + textContainerInset.bottom};
}

void TextView::draw(GraphicsContext& context, const Rect& rect) {
    // Empty text with the caret in its hidden half draws nothing.
    if (attributed_.string.empty() && !caret_.isShown()) return;
    auto layout = layoutText();
    // The view's height may have changed since the caret last moved.
    keepCaretInSight(*layout);
    const Point origin = textOrigin();
    // Scrolled text goes under the edges, as on a phone, and no further.
    context.save();
    context.clip(BezierPath::rect(rect));
    if (!attributed_.string.empty()) layout->draw(context.cairo(), origin);
    // The caret is drawn at its layout rectangle, with the right edge of the inset area and the
    // tint colour.
    caret_.draw(context, layout->caretRect(caret_.position()), origin, insetRect(rect, textContainerInset).maxX(),
                tintColor());
    context.restore();
}

}  // namespace kavri::platform
