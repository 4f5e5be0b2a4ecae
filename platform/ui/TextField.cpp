/*
 * Implements a one-line text field. Every edit goes through replace, which asks the delegate,
 * stores the text, puts the caret on a caret stop and sends editingChanged. Caret moves funnel
 * into showCaretAt; only while editing does it slide the text with keepCaretInSight and restart
 * the blink. Drawing uses textArea, the span between the shown side views, and editedText.
 * textOffset_ is the slide they share, and it is reset when editing ends.
 */
#include "platform/ui/TextField.hpp"

#include <algorithm>

#include "platform/ui/Application.hpp"
#include "platform/ui/CaretStops.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kavri::platform {

TextField::TextField(const Rect& frame) : Control(frame) {
    isAccessibilityElement = true;
    contentMode = ContentMode::left;
}

void TextField::setText(const std::string& text) {
    text_ = text;
    contentChanged();
    // The caret goes after the last character; outside editing only its position is stored.
    placeCaret(utf16Length(text_));
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    // The old view is removed first so only one left view stays among the subviews; layoutSubviews
    // then places and hides it by leftViewMode.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::never: return false;
        case TextFieldViewMode::always: return true;
        case TextFieldViewMode::whileEditing: return isEditing();
        case TextFieldViewMode::unlessEditing: return !isEditing();
    }
    // Reached only by a value outside the four named modes.
    return false;
}

bool TextField::becomeFirstResponder() {
    // An already focused field succeeds without asking the delegate or sending editingDidBegin
    // again.
    if (isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    Application::shared().keyboardWillShow();
    ScrollView::scrollToShow(*this);
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    sendActions(editingDidBegin);
    // Placed after the responder change so isEditing is true and showCaretAt slides the text and
    // starts the blink.
    placeCaret(utf16Length(text_));
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
    caret_.stop(*this);
    // The next editing session starts with the text unslid.
    textOffset_ = 0;
    Application::shared().keyboardWillHide();
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
    sendActions(editingDidEnd);
    setNeedsLayout();
    return true;
}

void TextField::replace(TextRange range, const std::string& replacement) {
    // A veto leaves the text, the caret and the events untouched.
    if (auto d = delegate.lock(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return;
    text_ = replacingCharacters(text_, range, replacement);
    contentChanged();
    // After what was put in, past the whole character it may have joined (an accent typed after
    // its letter).
    showCaretAt(CaretStops(text_).atOrAfter(range.location + utf16Length(replacement)));
    sendActions(editingChanged);
}

void TextField::placeCaret(size_t utf16Offset) {
    // Never inside a character a person sees: at its start, within the text.
    showCaretAt(CaretStops(text_).atOrBefore(utf16Offset));
}

// Outside editing only the position is stored: no slide and no blink.
void TextField::showCaretAt(size_t stop) {
    caret_.setPosition(stop);
    if (!isEditing()) return;
    keepCaretInSight();
    caret_.restart(*this);
}

void TextField::insertText(const std::string& characters) {
    if (!isEnabled()) return;
    replace({caret_.position(), 0}, characters);
}

void TextField::deleteBackward() {
    // With the caret at the text's start (backspace) or end (delete), the range is empty, and
    // nothing is asked or sent.
    const TextRange before = CaretStops(text_).backspaceRange(caret_.position());
    if (!isEnabled() || before.length == 0) return;
    replace(before, "");
}

void TextField::deleteForward() {
    const TextRange after = CaretStops(text_).deleteRange(caret_.position());
    if (!isEnabled() || after.length == 0) return;
    replace(after, "");
}

void TextField::paste(const std::string& text) {
    // A tab would stand as a wide gap, and a line break has no line to go to: each is a space.
    static const std::string breaks[] = {"\r\n", "\r", "\n", "\t", "\u2028", "\u2029"};
    std::string line;
    for (size_t i = 0; i < text.size();) {
        const auto found = std::find_if(std::begin(breaks), std::end(breaks),
                                        [&](const std::string& b) { return text.compare(i, b.size(), b) == 0; });
        if (found != std::end(breaks)) {
            line += ' ';
            i += found->size();
        } else {
            line += text[i++];
        }
    }
    // An empty paste asks the delegate nothing.
    if (!line.empty()) insertText(line);
}

void TextField::moveCaret(CaretMovement movement) {
    const size_t at = caret_.position();
    switch (movement) {
        // The arrows ask CaretStops for the neighbouring stop; Home and End jump to the text's two
        // ends.
        case CaretMovement::left: showCaretAt(CaretStops(text_).before(at)); break;
        case CaretMovement::right: showCaretAt(CaretStops(text_).after(at)); break;
        case CaretMovement::lineStart: showCaretAt(0); break;
        case CaretMovement::lineEnd: showCaretAt(utf16Length(text_)); break;
    }
}

void TextField::pressReturn() {
    if (auto d = delegate.lock()) d->textFieldShouldReturn(*this);
    // editingDidEndOnExit is sent whatever the delegate answers.
    sendActions(editingDidEndOnExit);
}

void TextField::handleTap(bool inside) {
    // A disabled field ignores the tap entirely and sends no control events.
    if (!isEnabled()) return;
    Control::handleTap(inside);
    if (inside) becomeFirstResponder();
}

void TextField::handleTapAt(Point point) {
    // Where the text was when the finger came down: taking the focus slides it to the caret.
    const bool wasEditing = isEditing();
    const double offsetSeen = textOffset_;
    handleTap(true);
    if (!isEditing() || text_.empty()) return;
    // Focusing put the caret at the end and may have slid the text, so the tap is mapped against
    // what the finger saw: the current slide if the field was already editing, else none.
    textOffset_ = wasEditing ? offsetSeen : 0;
    auto [layout, origin] = editedText();
    // The tap becomes relative to the layout's origin; placeCaret snaps the index to a stop and
    // slides again if needed.
    placeCaret(layout->insertionIndexAt({point.x - origin.x, point.y - origin.y}));
}

std::string TextField::visibleText() const {
    if (text_.empty()) return placeholderText();
    // One asterisk per UTF-16 code unit, so a character outside the Basic Multilingual Plane shows
    // two.
    return isSecureTextEntry ? std::string(utf16Length(text_), '*') : text_;
}

std::string TextField::placeholderText() const {
    return attributedPlaceholder ? attributedPlaceholder->string : placeholder;
}

Size TextField::intrinsicContentSize() const {
    const TextStyle style = textStyle();
    std::string shown = text_.empty() ? placeholderText() : text_;
    // With neither text nor placeholder a space is measured, so the height comes from one line of
    // the font.
    Size size = TextLayout(AttributedString(shown.empty() ? " " : shown), style, 0).size();
    if (leftView_ && shows(leftViewMode)) size.width += leftView_->frame().width();
    if (rightView_ && shows(rightViewMode)) size.width += rightView_->frame().width();
    return size;
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!shows(leftViewMode));
        Rect f = leftView_->frame();
        // Side views keep their own size, centred vertically at the left and right edges; hidden
        // ones keep their frames, and textArea ignores them.
        leftView_->setFrame({0, b.midY() - f.height() / 2, f.width(), f.height()});
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightViewMode));
        Rect f = rightView_->frame();
        rightView_->setFrame({b.width() - f.width(), b.midY() - f.height() / 2, f.width(), f.height()});
    }
}

Rect TextField::textArea() const {
    const Rect b = bounds();
    // Example: bounds 200 wide, a shown 30-wide left view at x 0 and a shown 24-wide right view at
    // x 176 give an area from 30 that is 200 - 30 - 24 = 146 wide.
    const double left = leftView_ && shows(leftViewMode) ? leftView_->frame().maxX() : 0;
    const double right = rightView_ && shows(rightViewMode) ? b.width() - rightView_->frame().minX() : 0;
    return {b.x() + left, b.y(), b.width() - left - right, b.height()};
}

TextStyle TextField::textStyle() const {
    return {font, textColor, textAlignment, 1, LineBreakMode::byTruncatingTail};
}

std::unique_ptr<TextLayout> TextField::wholeLine() const {
    // Empty text is laid out as an empty string, not the placeholder visibleText would give; width
    // 0 leaves the line unbounded.
    return std::make_unique<TextLayout>(AttributedString(text_.empty() ? std::string() : visibleText()), textStyle(),
                                        0);
}

std::pair<std::unique_ptr<TextLayout>, Point> TextField::editedText() const {
    const Rect area = textArea();
    auto layout = wholeLine();
    double x = area.x();
    // Example: 150 points of text in a 100-point area with textOffset_ 52 are drawn from area.x()
    // - 52. Text that fits is laid out again at the area's width so textAlignment applies, and the
    // slide is ignored.
    if (layout->size().width + TextCaret::kWidth > area.width()) {
        x -= textOffset_;
    } else {
        layout = std::make_unique<TextLayout>(AttributedString(visibleText()), textStyle(), area.width());
    }
    const double y = area.midY() - layout->size().height / 2;
    return {std::move(layout), Point{x, y}};
}

void TextField::keepCaretInSight() {
    // The span is the caret bar [x, x + kWidth], and the content includes the caret's width so a
    // caret after the last character fits at the right edge.
    const auto line = wholeLine();
    const double x = line->caretRect(caret_.position()).x();
    textOffset_ = TextCaret::offsetShowing(textOffset_, x, x + TextCaret::kWidth, textArea().width(),
                                           line->size().width + TextCaret::kWidth);
}

void TextField::draw(GraphicsContext& context, const Rect&) {
    const Rect textRect = textArea();
    // With no room between the side views, nothing is drawn, not even the caret.
    if (textRect.width() <= 0) return;
    TextStyle style = textStyle();
    if (isEditing() && !text_.empty()) {
        // The field may have changed its width since the caret last moved.
        keepCaretInSight();
        auto [layout, origin] = editedText();
        // The clip hides slid-off text over the side views; the caret is drawn after the restore
        // and is bounded by maxX instead.
        context.save();
        context.clip(BezierPath::rect(textRect));
        layout->draw(context.cairo(), origin);
        context.restore();
        caret_.draw(context, layout->caretRect(caret_.position()), origin, textRect.maxX(), tintColor());
        return;
    }
    // Text if any, else the attributed placeholder as given, else the plain placeholder in
    // Color::white(0.7); the tail truncates at the area's width.
    AttributedString shown;
    if (!text_.empty()) {
        shown = AttributedString(visibleText());
    } else if (attributedPlaceholder) {
        shown = *attributedPlaceholder;
    } else {
        shown = AttributedString(placeholder);
        style.color = Color::white(0.7);
    }
    TextLayout layout(shown, style, textRect.width());
    if (!shown.string.empty()) {
        context.save();
        context.clip(BezierPath::rect(textRect));
        layout.draw(context.cairo(), {textRect.x(), textRect.midY() - layout.size().height / 2});
        context.restore();
    }
    // Reached while editing only with empty text, since editing with text returned above.
    if (!caret_.isShown()) return;
    // Before any text the caret stands where the first character will, not after the placeholder.
    TextLayout nothing(AttributedString(""), style, textRect.width());
    caret_.draw(context, nothing.caretRect(0), {textRect.x(), textRect.midY() - nothing.size().height / 2},
                textRect.maxX(), tintColor());
}

}  // namespace kavri::platform
